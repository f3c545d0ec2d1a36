// Links the Windows place lookup into a console program for Windows, so
// that a cross compiler here checks it against the system's headers and
// import libraries. Run on Windows it prints the place of the ports and
// drives given on its command line.
#include "zvodeviceplace_winapi.h"

#include <cstdio>

int wmain(int argc, wchar_t **argv)
{
    for (int i = 1; i < argc; ++i) {
        zvoWinPlace::Place place;
        const std::wstring name = argv[i];
        const bool found = name.size() > 3 && name.compare(0, 3, L"COM") == 0 ? zvoWinPlace::ofComPort(name, &place)
                                                                              : zvoWinPlace::ofVolume(name, &place);
        std::wprintf(L"%ls: %ls %ls\n", argv[i], found ? place.location.c_str() : L"(none)",
                     place.serialNumber.c_str());
    }
    return 0;
}
