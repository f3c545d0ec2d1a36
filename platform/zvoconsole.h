// Text output of a windowed program on the console it was started from.
#ifndef ZVOCONSOLE_H
#define ZVOCONSOLE_H

namespace zvoConsole {

// A Windows program built for the windowing subsystem has no standard output
// of its own: this connects standard output and standard error that are not
// redirected to the console of the program that started it (if any), so
// that --version and --help print there. Elsewhere it does nothing.
void attachToParentConsole();

// Whether standard error goes to a terminal (a console window on Windows),
// not to a file or a pipe.
bool standardErrorIsTerminal();

} // namespace zvoConsole

#endif
