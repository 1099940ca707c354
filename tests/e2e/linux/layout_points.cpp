// Prints every control of the layout table with its place in the window's
// client area at 96 DPI, one a line: name left top width height. The window
// test clicks by these, so it follows the table rather than a copy of it.
#include <iostream>

#include "ui/layout.h"

int main() {
    using namespace tovirel::ui;
    for (const ControlLayout& entry : mainWindowLayout()) {
        int left = 0, top = 0;
        for (ControlId at = entry.id; at != ControlId::MainForm; at = layoutOf(at).parent) {
            left += layoutOf(at).bounds.left;
            top += layoutOf(at).bounds.top;
        }
        std::cout << entry.name << ' ' << left << ' ' << top << ' ' << entry.bounds.width << ' '
                  << entry.bounds.height << '\n';
    }
}
