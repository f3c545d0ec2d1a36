// The set-up sheet of a module with six profiles as a PDF (A4, 300 dpi):
// six pages, the facts on the first, every map of every profile as a plot
// with its point table. Profiles of 15 points per map (the module's usual
// limit) and of 100 points per map.
#include "setupsheet.h"
#include "qtbenchmain.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

zvoSetupSheet sixProfiles(int points)
{
    zvoSetupSheet sheet;
    sheet.title = QStringLiteral("Tonwerk 64358: set-up");
    sheet.facts << qMakePair(QStringLiteral("Article number"), QStringLiteral("64358"))
                << qMakePair(QStringLiteral("Software"), QStringLiteral("4.60"))
                << qMakePair(QStringLiteral("Car"), QStringLiteral("Audi A6 4G"))
                << qMakePair(QStringLiteral("ESM"), QStringLiteral("ESM Single"));
    for (int row = 0; row < 7; ++row)
        sheet.driveSelect << qMakePair(QStringLiteral("Map %1").arg(row), QStringLiteral("Comfort"));
    for (int n = 1; n <= 6; ++n) {
        zvoSetupSheet::Profile p;
        p.title = QStringLiteral("Profile %1").arg(n);
        p.maps = 0xFE;
        p.options = 0x0F;
        p.profile.optionBits = quint8(n & 0x0F);
        for (int type = zvoMapTypeFirst; type <= zvoMapTypeLast; ++type)
            for (int i = 0; i < points; ++i)
                p.profile.maps[type].insert(i * 70, std::floor(50 + 40 * std::sin(i * 0.3 + n)));
        sheet.profiles << p;
    }
    return sheet;
}

void BM_sixProfileSheetAsPdf(benchmark::State &state)
{
    const zvoSetupSheet sheet = sixProfiles(int(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    for (auto _ : state) {
        QString error;
        if (!zvoWriteSetupSheetPdf(path, sheet, &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
    }
}
BENCHMARK(BM_sixProfileSheetAsPdf)->Arg(15)->Arg(100)->ArgName("points")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char *argv[])
{
    return runQtBenchmarks(argc, argv);
}
