#pragma once

namespace tovirel::fltk {

// Gives FLTK its default options without reading its preferences files:
// FLTK 1.3 writes them back on reading, creating ~/.fltk (and, for root,
// rewriting /etc/fltk). Call before any widget takes focus or shows a tip.
void useDefaultToolkitOptions();

}  // namespace tovirel::fltk
