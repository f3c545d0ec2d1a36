// Windows GUI entry: turns the wide command line into arguments in the
// system code page and hands them to main(). Other systems enter at main().
#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <vector>

int main(int argc, char *argv[]);

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    int argc = 0;
    LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!wide)
        return 1;
    std::vector<char *> argv(static_cast<size_t>(argc) + 1, nullptr);
    for (int i = 0; i < argc; ++i) {
        const int size = WideCharToMultiByte(CP_ACP, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        argv[i] = static_cast<char *>(std::calloc(size > 0 ? size : 1, 1));
        if (argv[i] && size > 0)
            WideCharToMultiByte(CP_ACP, 0, wide[i], -1, argv[i], size, nullptr, nullptr);
    }
    LocalFree(wide);
    const int result = main(argc, argv.data());
    for (int i = 0; i < argc; ++i)
        std::free(argv[i]);
    return result;
}
#endif
