/*
 * Gives a windowed program's text output somewhere to go: on Windows, standard streams without a
 * usable handle are reopened on the parent process's console. A separate query tells whether
 * standard error is a terminal.
 */
#include "zvoconsole.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>

#include <cstdio>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace zvoConsole {

void attachToParentConsole()
{
#ifdef Q_OS_WIN
    // Output redirected to a file or a pipe stays there.
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    const bool outFree = out == nullptr || out == INVALID_HANDLE_VALUE;
    const bool errFree = err == nullptr || err == INVALID_HANDLE_VALUE;
    // With both streams redirected the test stops before AttachConsole, so no console is attached.
    if (!(outFree || errFree) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    FILE *stream = nullptr;
    if (outFree)
        freopen_s(&stream, "CONOUT$", "w", stdout);
    if (errFree)
        freopen_s(&stream, "CONOUT$", "w", stderr);
#endif
}

bool standardErrorIsTerminal()
{
#ifdef Q_OS_WIN
    return _isatty(_fileno(stderr)) != 0;
#else
    return ::isatty(STDERR_FILENO) == 1;
#endif
}

} // namespace zvoConsole
