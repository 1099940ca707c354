#include "linux/window_module_entry.h"

#include "fltk/window_program.h"

int tovirel_run_window(const std::string& title, const tovirel::station::ServiceRequest& services) {
    return tovirel::fltk::runWindowProgram(title, services);
}
