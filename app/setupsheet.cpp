/*
 * Draws set-up sheets with QPainter, one page for each profile, and gathers the module facts
 * printed on the first page. Screen preview, printer and PDF share one renderer, which takes any
 * paged device; the PDF way wraps it in a QPdfWriter on a QSaveFile. Layout is done in a fixed A4
 * grid of tenths of a millimetre that is mapped onto the device. The facts object listens to the
 * message layer's signals and keeps the latest values, and these must have arrived before fill()
 * copies them into a sheet.
 */
#include "setupsheet.h"

#include "zvo_protocol.h"
#include "zvoprofilepage.h"
#include "zvoremotemessage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>
#include <QDir>

#include <algorithm>
#include <cmath>

namespace {

// Looks the text up at the moment of drawing, so it follows the language then installed. The
// context must be the same as in the QT_TRANSLATE_NOOP marks, or the lookup misses and the source
// text is printed.
QString tx(const char *text)
{
    return QCoreApplication::translate("zvoSetupSheet", text);
}

QString plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// Page coordinates: tenths of a millimetre on A4.
const int kWidth = 1900;    // inside the margins
// A4 less 10 mm on each side: 210 - 20 = 190 mm wide and 297 - 20 = 277 mm high.
const int kHeight = 2770;
// Space kept on the first page for title and facts. Drive-select row n starts at 100 + 45 * n and
// is 40 high, so ten rows end at 590; an eleventh would run into the profile title.
const int kHeaderHeight = 620;

// Draws one map into its cell: title on top, curve on the left, point table on the right. Font,
// pen and brush are changed without save(), so callers must set the font and pen they need
// afterwards. An empty map leaves a bare frame and the table's headings.
void drawMap(QPainter &p, const QRect &cell, const QString &title, const QMap<double, double> &map)
{
    QFont font = p.font();
    font.setPointSizeF(7.5);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(cell.left(), cell.top(), cell.width(), 40), Qt::AlignLeft | Qt::AlignVCenter, title);
    font.setBold(false);
    font.setPointSizeF(6.5);
    p.setFont(font);

    const int tableWidth = 300;
    const QRect plot(cell.left() + 90, cell.top() + 50, cell.width() - tableWidth - 110, cell.height() - 110);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.drawRect(plot);
    if (!map.isEmpty()) {
        double x0 = map.firstKey(), x1 = map.lastKey();
        double y0 = 0, y1 = 0;
        for (double y : map)
            y1 = std::max(y1, y);
        // A map with one point, or with equal keys at both ends, would divide by zero in at(); the
        // widened range puts the point on the left edge.
        if (x1 <= x0)
            x1 = x0 + 1;
        // The same guard for a map whose values are all zero: the scale runs from 0 to 1 and the
        // curve lies on the bottom line.
        if (y1 <= y0)
            y1 = y0 + 1;
        // Maps linearly into the frame. With keys from 1000 to 5000, x = 2000 falls a quarter of
        // the way across. y is subtracted from the bottom because painter coordinates grow
        // downwards.
        const auto at = [&](double x, double y) {
            return QPointF(plot.left() + (x - x0) / (x1 - x0) * plot.width(),
                           plot.bottom() - (y - y0) / (y1 - y0) * plot.height());
        };
        // Axis values at the ends.
        p.setPen(Qt::black);
        // The cast to qint64 cuts decimals off instead of rounding, here and in the table: 12.7 is
        // printed as 12.
        p.drawText(QRect(cell.left(), plot.top() - 15, 85, 30), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(qint64(y1)));
        p.drawText(QRect(cell.left(), plot.bottom() - 15, 85, 30), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(qint64(y0)));
        p.drawText(QRect(plot.left() - 60, plot.bottom() + 5, 120, 30), Qt::AlignCenter, QString::number(qint64(x0)));
        p.drawText(QRect(plot.right() - 60, plot.bottom() + 5, 120, 30), Qt::AlignCenter, QString::number(qint64(x1)));
        QPainterPath line;
        bool firstPoint = true;
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            const QPointF pt = at(it.key(), it.value());
            if (firstPoint)
                line.moveTo(pt);
            else
                line.lineTo(pt);
            firstPoint = false;
        }
        p.setPen(QPen(QColor(40, 70, 150), 4));
        p.drawPath(line);
        // Set only after the curve is drawn, since drawPath() would fill the path with an active
        // brush.
        p.setBrush(QColor(230, 120, 20));
        p.setPen(Qt::NoPen);
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            p.drawEllipse(at(it.key(), it.value()), 7, 7);
        // Without this reset the next map's frame would be filled with the colour of the points.
        p.setBrush(Qt::NoBrush);
    }

    // The point table; what does not fit is counted.
    p.setPen(Qt::black);
    const QRect table(cell.right() - tableWidth, cell.top() + 50, tableWidth, cell.height() - 60);
    const int lineHeight = 28;
    // One line is taken off for the x/y heading. A table 935 high has room for 935 / 28 = 33
    // lines, thus 32 rows.
    const int rows = std::max(1, table.height() / lineHeight - 1);
    p.drawText(QRect(table.left(), table.top(), tableWidth / 2, lineHeight), Qt::AlignRight, QStringLiteral("x"));
    p.drawText(QRect(table.left() + tableWidth / 2, table.top(), tableWidth / 2, lineHeight), Qt::AlignRight,
               QStringLiteral("y"));
    int row = 1;
    // When not all points fit, the last row is given up for the count. With 32 rows, 40 points
    // show 31 and "9 more points"; exactly 32 points are all shown.
    const int shown = map.size() > rows ? rows - 1 : map.size();
    for (auto it = map.constBegin(); it != map.constEnd() && row <= shown; ++it, ++row) {
        const int y = table.top() + row * lineHeight;
        p.drawText(QRect(table.left(), y, tableWidth / 2, lineHeight), Qt::AlignRight, QString::number(qint64(it.key())));
        p.drawText(QRect(table.left() + tableWidth / 2, y, tableWidth / 2, lineHeight), Qt::AlignRight,
                   QString::number(qint64(it.value())));
    }
    if (map.size() > shown)
        p.drawText(QRect(table.left(), table.top() + row * lineHeight, tableWidth, lineHeight), Qt::AlignRight,
                   tx(QT_TRANSLATE_NOOP("zvoSetupSheet", "%1 more points")).arg(map.size() - shown));
}

// Title and time of drawing go on each page, the facts only where `facts` is set. Facts and drive
// select are two columns that both start at y = 100.
void drawHeader(QPainter &p, const zvoSetupSheet &sheet, bool facts)
{
    QFont font = p.font();
    font.setPointSizeF(13);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, kWidth, 70), Qt::AlignLeft | Qt::AlignVCenter, sheet.title);
    font.setPointSizeF(7);
    font.setBold(false);
    p.setFont(font);
    p.drawText(QRect(0, 0, kWidth, 70), Qt::AlignRight | Qt::AlignVCenter,
               QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    if (!facts)
        return;
    font.setPointSizeF(8);
    p.setFont(font);
    int y = 100;
    for (const auto &fact : sheet.facts) {
        p.drawText(QRect(0, y, 440, 40), Qt::AlignLeft | Qt::AlignVCenter, fact.first);
        p.drawText(QRect(450, y, 680, 40), Qt::AlignLeft | Qt::AlignVCenter, fact.second);
        y += 45;
    }
    if (!sheet.driveSelect.isEmpty()) {
        y = 100;
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRect(1150, y, 750, 40), Qt::AlignLeft | Qt::AlignVCenter,
                   tx(QT_TRANSLATE_NOOP("zvoSetupSheet", "Drive select")));
        font.setBold(false);
        p.setFont(font);
        for (const auto &row : sheet.driveSelect) {
            y += 45;
            p.drawText(QRect(1150, y, 300, 40), Qt::AlignLeft | Qt::AlignVCenter, row.first);
            p.drawText(QRect(1460, y, 440, 40), Qt::AlignLeft | Qt::AlignVCenter, row.second);
        }
    }
}

} // namespace

// Returns false only if painting cannot begin; `error` may be null. Later write errors of a PDF do
// not show here but at commit() in zvoWriteSetupSheetPdf().
bool zvoRenderSetupSheet(QPagedPaintDevice *device, const zvoSetupSheet &sheet, QString *error)
{
    QPainter p;
    if (!device || !p.begin(device)) {
        if (error)
            *error = tx(QT_TRANSLATE_NOOP("zvoSetupSheet", "The sheet could not be drawn (the file or the printer "
                                                           "is not available)."));
        return false;
    }
    // Tenths of a millimetre inside margins of 10 mm.
    const QRectF page = device->pageLayout().paintRectPixels(device->logicalDpiX());
    // The painter's origin already lies at the margins' corner, so the paint rectangle is moved
    // back to 0,0; otherwise the margins would count twice. Another paper size stretches the grid
    // to fit, each direction by its own factor.
    p.setViewport(page.toRect().translated(-page.topLeft().toPoint()));
    p.setWindow(0, 0, kWidth, kHeight);
    const bool facts = !sheet.facts.isEmpty() || !sheet.driveSelect.isEmpty();
    for (int i = 0; i < sheet.profiles.size(); ++i) {
        // The device starts with a page of its own, so a new one is asked for only from the second
        // profile on.
        if (i > 0)
            device->newPage();
        const zvoSetupSheet::Profile &profile = sheet.profiles.at(i);
        drawHeader(p, sheet, facts && i == 0);
        const int top = facts && i == 0 ? kHeaderHeight : 100;
        QFont font = p.font();
        font.setPointSizeF(11);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRect(0, top, kWidth, 60), Qt::AlignLeft | Qt::AlignVCenter, profile.title);
        // Where the page's values come from when the module does not hold them.
        const int noteHeight = profile.note.isEmpty() ? 0 : 50;
        if (noteHeight) {
            font.setPointSizeF(8);
            font.setBold(true);
            p.setFont(font);
            const QPen pen = p.pen();
            p.setPen(QColor(0xa0, 0x10, 0x10));
            p.drawText(QRect(0, top + 60, kWidth, noteHeight), Qt::AlignLeft | Qt::AlignVCenter, profile.note);
            p.setPen(pen);
        }
        QStringList on;
        // `options` says which boxes exist, `optionBits` which are on: with options 0x05 and
        // optionBits 0x04, bit 0x01 is listed as off, 0x04 as on, and the other two are left out.
        for (quint8 bit = 1; bit && bit <= 0x08; bit = quint8(bit << 1))
            if (profile.options & bit)
                on << (plain(zvoProfilePage::optionTitle(bit)) + QStringLiteral(": ")
                       + ((profile.profile.optionBits & bit) ? tx(QT_TRANSLATE_NOOP("zvoSetupSheet", "on"))
                                                              : tx(QT_TRANSLATE_NOOP("zvoSetupSheet", "off"))));
        font.setPointSizeF(8);
        font.setBold(false);
        p.setFont(font);
        p.drawText(QRect(0, top + 60 + noteHeight, kWidth, 45), Qt::AlignLeft | Qt::AlignVCenter,
                   on.isEmpty() ? QString() : on.join(QStringLiteral("   ")));
        QList<int> types;
        // Bit number and map type are the same number, which is also the index into maps[].
        for (int type = zvoMapTypeFirst; type <= zvoMapTypeLast; ++type)
            if (profile.maps & (1u << type))
                types << type;
        const int gridTop = top + 120 + noteHeight;
        // Two maps share a row and an odd one gets a row to itself: five maps need three rows. On
        // a first page with facts and no note the grid starts at 620 + 120 = 740, so each row is
        // (2770 - 740) / 3 = 676 high.
        const int rows = std::max(1, int(std::ceil(types.size() / 2.0)));
        const int cellHeight = (kHeight - gridTop) / rows;
        for (int k = 0; k < types.size(); ++k) {
            // Cells fill from left to right, then down: k = 3 is the right cell of the second row.
            const QRect cell((k % 2) * (kWidth / 2), gridTop + (k / 2) * cellHeight, kWidth / 2 - 30, cellHeight - 20);
            drawMap(p, cell, plain(zvoProfilePage::mapTitle(types.at(k))), profile.profile.maps[types.at(k)]);
        }
    }
    // Without profiles the loop draws nothing, so title and facts are put on the single page here.
    if (sheet.profiles.isEmpty())
        drawHeader(p, sheet, facts);
    p.end();
    return true;
}

static bool writeSheet(QIODevice *file, const zvoSetupSheet &sheet, QString *error);

bool zvoWriteSetupSheetPdf(const QString &path, const zvoSetupSheet &sheet, QString *error)
{
    // Written whole or not at all: an existing file stays until the new
    // one is complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = tx(QT_TRANSLATE_NOOP("zvoSetupSheet", "%1 could not be written: %2"))
                         .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    // Leaving without commit() makes QSaveFile drop its temporary file; the text in `error` was
    // set by the renderer.
    if (!writeSheet(&file, sheet, error))
        return false;
    // A write that failed while drawing is also reported here. The painter has ended and the
    // writer is destroyed by now, so the PDF is complete before it replaces the old file.
    if (!file.commit()) {
        if (error)
            *error = tx(QT_TRANSLATE_NOOP("zvoSetupSheet", "%1 could not be written: %2"))
                         .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}

static bool writeSheet(QIODevice *file, const zvoSetupSheet &sheet, QString *error)
{
    QPdfWriter writer(file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    writer.setResolution(300);
    writer.setTitle(sheet.title);
    writer.setCreator(QStringLiteral("zvoTonwerk"));
    return zvoRenderSetupSheet(&writer, sheet, error);
}

// ------------------------------------------------------------------- facts

zvoSheetFacts::zvoSheetFacts(zvoRemoteMessage *layer)
    : QObject(layer)
    , m_layer(layer)
{
    connect(layer, &zvoRemoteMessage::esmTypesChanged, this,
            [this](const QList<zvoListEntry> &types, int currentId) {
                // Cleared first, so an id that is not in the list leaves no stale label and fill()
                // omits the row.
                m_esm.clear();
                for (const zvoListEntry &t : types)
                    if (t.id == currentId)
                        m_esm = t.label;
            });
    // Any object other than the lever is taken as "ignore drive select"; a further option on this
    // signal would need its own case.
    connect(layer, &zvoRemoteMessage::optionChanged, this, [this](int object, bool on) {
        (object == int(ZVO_OBJ_CC_LEVER) ? m_ccLever : m_ignoreDs) = on ? 1 : 0;
    });
    connect(layer, &zvoRemoteMessage::driveSelectTableChanged, this,
            [this](const QVector<int> &values, const QList<zvoListEntry> &modes) {
                m_selectors = values;
                m_modes.clear();
                for (const zvoListEntry &m : modes)
                    m_modes << qMakePair(m.id, m.label);
            });
    // Brings new choices only; the mode labels from the last table stay in use.
    connect(layer, &zvoRemoteMessage::selectorValuesChanged, this,
            [this](const QVector<int> &values) { m_selectors = values; });
    // Forgets the module's values so that they cannot appear on the next module's sheet. -1 means
    // not reported, as opposed to 0 for off.
    connect(layer, &zvoRemoteMessage::moduleTabsRemoved, this, [this] {
        m_esm.clear();
        m_ccLever = m_ignoreDs = -1;
        m_selectors.clear();
        m_modes.clear();
    });
}

// Appends to the sheet, so it wants one without facts. Values not reported are left out rather
// than printed as off or empty.
void zvoSheetFacts::fill(zvoSetupSheet *sheet) const
{
    const auto onOff = [](int v) {
        return v ? tx(QT_TRANSLATE_NOOP("zvoSetupSheet", "on")) : tx(QT_TRANSLATE_NOOP("zvoSetupSheet", "off"));
    };
    sheet->facts << qMakePair(tx(QT_TRANSLATE_NOOP("zvoSetupSheet", "Article number")), m_layer->articleNumber());
    sheet->facts << qMakePair(tx(QT_TRANSLATE_NOOP("zvoSetupSheet", "Software")), m_layer->moduleVersionText());
    if (m_layer->carId())
        sheet->facts << qMakePair(tx(QT_TRANSLATE_NOOP("zvoSetupSheet", "Car")), m_layer->shownCarLabel(m_layer->carId()));
    if (!m_esm.isEmpty())
        sheet->facts << qMakePair(QStringLiteral("ESM"), m_esm);
    if (m_ccLever >= 0)
        sheet->facts << qMakePair(tx(QT_TRANSLATE_NOOP("zvoSetupSheet", "Cruise-control lever")), onOff(m_ccLever));
    if (m_ignoreDs >= 0)
        sheet->facts << qMakePair(tx(QT_TRANSLATE_NOOP("zvoSetupSheet", "Ignore drive select")), onOff(m_ignoreDs));
    // Row 0 is the passive entry, row n belongs to map n. Each selector holds a mode id: with
    // selectors 3 and 7 but only mode 3 known, "Passive" gets that mode's label and "Map 1" gets
    // "---".
    for (int row = 0; row < m_selectors.size(); ++row) {
        QString mode = QStringLiteral("---");
        for (const auto &m : m_modes)
            if (m.first == m_selectors.at(row))
                mode = m.second;
        const QString name = row == 0 ? tx(QT_TRANSLATE_NOOP("zvoSetupSheet", "Passive"))
                                      : QStringLiteral("Map %1").arg(row);
        sheet->driveSelect << qMakePair(name, mode);
    }
}
