/*
 * Builds, reloads and retranslates the page that shows one profile, driven by constant tables of
 * check boxes, buttons and plots. A new page is filled from the rows its capabilities allow,
 * handed to its page editor, and then added to the tabs. An existing page only takes new data,
 * through its editor's document if it has one. Later calls find the widgets again by object name,
 * so those names tie the functions together. What must outlast a call (connection state, support
 * mail, test speed) is kept as dynamic properties on the page itself.
 */
#include "zvoprofilepage.h"

#include "qinteractiveplot.h"
#include "zvopageeditor.h"
#include "zvowrappingrow.h"
#include "zvoremotemessage.h"
#include "zvomaprules.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalMapper>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zvoProfilePage {

namespace {

// The context string must equal the one in the QT_TRANSLATE_NOOP marks of the tables. With another
// context the lookup would miss, and the source text would be shown untranslated.
QString tx(const char *source)
{
    return QCoreApplication::translate("zvoRemoteMessage", source);
}

void mapTo(QSignalMapper *mapper, QObject *sender, int index)
{
    if (mapper)
        mapper->setMapping(sender, index);
}

// QSignalMapper::map is overloaded, so the cast picks the version without an argument. That one
// finds the mapped index from the sender of the signal.
const auto kMap = static_cast<void (QSignalMapper::*)()>(&QSignalMapper::map);

// The option check boxes, in bit order.
struct OptionBox {
    // The same bit is tested in the capabilities, to decide whether the box exists, and in the
    // profile's option bits, to decide whether it is checked.
    quint8 bit;
    const char *name;
    const char *text;
    const char *tooltip;
};
// The texts stay as marked source strings here and are translated by tx() at each use, so a change
// of language needs no new table.
const OptionBox kOptionBoxes[] = {
    { zvoOptionProfileActive, "cb_ProfilActive", QT_TRANSLATE_NOOP("zvoRemoteMessage", "Aktiv"),
      QT_TRANSLATE_NOOP("zvoRemoteMessage", "Profil aktivieren / deaktivieren") },
    { zvoOptionPowerStart1, "cb_RoarActive", QT_TRANSLATE_NOOP("zvoRemoteMessage", "PowerStart-1"),
      QT_TRANSLATE_NOOP("zvoRemoteMessage",
                        "Nur bei A6 4G, A7 4G, Q5 8R: Motor dreht beim Starten hoch, wenn unter "
                        "Fahrprofilauswahl Motor auf dynamik gestellt ist") },
    { zvoOptionPowerStart2, "cb_AlwaysRoarActive", QT_TRANSLATE_NOOP("zvoRemoteMessage", "PowerStart-2"),
      QT_TRANSLATE_NOOP("zvoRemoteMessage",
                        "Bei allen anderen Fahrzeugen: Motor dreht beim Starten hoch. Diese Einstellung hat "
                        "Vorrang zu PowerStart-1.") },
    { zvoOptionIrregularIdle, "cb_irregularRunActive", QT_TRANSLATE_NOOP("zvoRemoteMessage", "Unrunder Leerlauf"),
      QT_TRANSLATE_NOOP("zvoRemoteMessage",
                        "Im eingestellten Bereich schwankt die Drehzahl maximal um die Y-Amplitude. So wird ein "
                        "unrunder Motorlauf simuliert.") },
};

// The six buttons, in the order of the button row.
struct PageButton {
    const char *name;
    const char *text;
    const char *tooltip;
};
// The mapper array in buildProfileTab is matched to these rows by position. Its static_assert
// compares only the counts, so swapping two rows here without swapping the mappers would wire
// buttons to the wrong action.
const PageButton kButtons[] = {
    { "test", QT_TRANSLATE_NOOP("zvoRemoteMessage", "&Test"),
      QT_TRANSLATE_NOOP("zvoRemoteMessage",
                        "Daten werden temporär ins Modul geladen - Nach Zündungswechsel sind die Einstellungen "
                        "weg.") },
    { "upload", QT_TRANSLATE_NOOP("zvoRemoteMessage", "&Sichern"),
      QT_TRANSLATE_NOOP("zvoRemoteMessage",
                        "Daten werden permanent ins Modul geladen. Die alten Einstellungen werden "
                        "überschrieben.") },
    { "download", QT_TRANSLATE_NOOP("zvoRemoteMessage", "&Laden"),
      QT_TRANSLATE_NOOP("zvoRemoteMessage", "Daten aus dem Modul laden") },
    { "factorydefaults", QT_TRANSLATE_NOOP("zvoRemoteMessage", "&Werkseinstellung Laden"),
      QT_TRANSLATE_NOOP("zvoRemoteMessage",
                        "Werkseinstellungen für dieses Profil laden. Achtung: Die Werte müssen gespeichert "
                        "werden, sofern diese permanent wiederhergestellt werden sollen.") },
    { "fileimport", QT_TRANSLATE_NOOP("zvoRemoteMessage", "Datei &Import"),
      QT_TRANSLATE_NOOP("zvoRemoteMessage", "Profileinstellungen aus Datei importieren.") },
    { "fileexport", QT_TRANSLATE_NOOP("zvoRemoteMessage", "Datei &Export"),
      QT_TRANSLATE_NOOP("zvoRemoteMessage", "Profileinstellungen in Datei speichern.") },
};

// The plot, its point table and list of differences are transparent over
// the page. Not everything below it: a tooltip takes the style sheets of
// the widget it belongs to, and a transparent one is a black box on a
// desktop without compositing (only coloured words readable).
const char kPlotStyle[] = "QGraphicsView, QAbstractItemView { background-color: transparent }";

const char kSliderTip[] = QT_TRANSLATE_NOOP("zvoRemoteMessage", "Virtual throttle. Please turn on only Ignition!");
const char kSliderTitle[] = QT_TRANSLATE_NOOP("zvoRemoteMessage", "Test-Dreh&zahl:");
// The support mail is kept on the page because retranslatePage has to compose the help texts again
// and is not given the build options.
const char kSupportMailProperty[] = "zvoSupportMail";
// Holds the speed last passed to showTestSpeed, with negative values stored as 0. testSpeedShown
// and retranslatePage read it back.
const char kTestSpeedProperty[] = "zvoTestSpeed";

// The maps whose x is the engine speed: they show the test speed.
bool overEngineSpeed(int mapType)
{
    return mapType == zvoMapRpmTranslation || mapType == zvoMapVolume || mapType == zvoMapIrregularRun
           || mapType == zvoMapLoadFluctuation;
}

// 0 stands for no test speed and gives "-". The number is put in after translation, so a
// translated text must keep its %1.
QString sliderText(int v)
{
    return v == 0 ? QStringLiteral("-") : tx(QT_TRANSLATE_NOOP("zvoRemoteMessage", "%1 u/min")).arg(v);
}

enum Help { NoHelp, VolumeHelp, SpeedHelp, ThrottleHelp, PowerStartHelp };

// One plot per map the module offers, in the order of the map tabs. What
// the view alone needs is here; the map's rules (which capabilities byte
// offers it, its point limits, fixed ends, most points, tab text) come from
// the model's table (zvoMapRulesOf).
struct PlotRow {
    int mapType;
    const char *name;
    const char *title;
    // The visible part of the plane, separate from where points may lie. The point limits come
    // from the map's rules, so changing this range does not change which values a user can set.
    double range[4];    // axis range x from-to, y from-to
    int tickX, tickY;
    int zoomIn;
    Help help;
};
const PlotRow kPlots[] = {
    { zvoMapRpmTranslation, "RPMTranslation", QT_TRANSLATE_NOOP("zvoRemoteMessage", "U/min Translation"), { 0, 7500, 0, 7500 },
      500, 500, 5, NoHelp },
    { zvoMapVolume, "PlotVolume", QT_TRANSLATE_NOOP("zvoRemoteMessage", "Volume"), { 0, 7500, 0, 110 }, 500, 10, 4,
      VolumeHelp },
    { zvoMapIrregularRun, "irregularRun", QT_TRANSLATE_NOOP("zvoRemoteMessage", "Spreizung (unrunder Leerlauf)"),
      { 0, 7500, -25, 375 }, 500, 100, 5, NoHelp },
    { zvoMapLoadFluctuation, "irregularLoad", QT_TRANSLATE_NOOP("zvoRemoteMessage", "Lastschwankung"), { 0, 7500, -10, 110 }, 500,
      10, 4, NoHelp },
    { zvoMapSpeedVolume, "PlotSpeedVolume",
      QT_TRANSLATE_NOOP("zvoRemoteMessage", "Speed dependent volume adjustment"), { -30, 360, -10, 110 }, 25, 10, 4,
      SpeedHelp },
    { zvoMapThrottleVolume, "PlotThrottleVolume",
      QT_TRANSLATE_NOOP("zvoRemoteMessage", "Throttle dependent volume adjustment"), { -10, 110, -10, 110 }, 25, 10, 4,
      ThrottleHelp },
    { zvoMapEngineRoar, "EngineRoarMap", QT_TRANSLATE_NOOP("zvoRemoteMessage", "Engine Roar Map"), { -500, 12000, 0, 7500 }, 2000,
      1000, 4, PowerStartHelp },
};

// The axes of each map: what they measure, with the unit. The vertical ones
// are short, so that they show whole on the low plots of a small window.
struct AxisTitles {
    int mapType;
    const char *x;
    const char *y;
};
const AxisTitles kAxisTitles[] = {
    { zvoMapRpmTranslation, QT_TRANSLATE_NOOP("zvoRemoteMessage", "Engine speed (rpm)"),
      QT_TRANSLATE_NOOP("zvoRemoteMessage", "Output (rpm)") },
    { zvoMapVolume, QT_TRANSLATE_NOOP("zvoRemoteMessage", "Engine speed (rpm)"),
      QT_TRANSLATE_NOOP("zvoRemoteMessage", "Volume (%)") },
    { zvoMapIrregularRun, QT_TRANSLATE_NOOP("zvoRemoteMessage", "Engine speed (rpm)"),
      QT_TRANSLATE_NOOP("zvoRemoteMessage", "Spread (rpm)") },
    { zvoMapLoadFluctuation, QT_TRANSLATE_NOOP("zvoRemoteMessage", "Engine speed (rpm)"),
      QT_TRANSLATE_NOOP("zvoRemoteMessage", "Fluctuation (%)") },
    { zvoMapSpeedVolume, QT_TRANSLATE_NOOP("zvoRemoteMessage", "Vehicle speed (km/h)"),
      QT_TRANSLATE_NOOP("zvoRemoteMessage", "Volume (%)") },
    { zvoMapThrottleVolume, QT_TRANSLATE_NOOP("zvoRemoteMessage", "Throttle position (%)"),
      QT_TRANSLATE_NOOP("zvoRemoteMessage", "Volume (%)") },
    { zvoMapEngineRoar, QT_TRANSLATE_NOOP("zvoRemoteMessage", "Time (ms)"),
      QT_TRANSLATE_NOOP("zvoRemoteMessage", "Speed (rpm)") },
};

// Order in which a refresh reloads the plots.
const char *const kRefreshOrder[] = { "PlotSpeedVolume", "PlotVolume", "RPMTranslation", "irregularRun",
                                      "irregularLoad", "PlotThrottleVolume", "EngineRoarMap" };

// Compares the characters, not the pointers, since the names in the refresh order and in the plot
// table are separate literals. An unknown name gives null.
const PlotRow *plotRow(const char *name)
{
    for (const PlotRow &row : kPlots)
        if (qstrcmp(row.name, name) == 0)
            return &row;
    return nullptr;
}

// Builds the rich text of a plot's tooltip. The speed and throttle texts end inside an open bold
// tag and paragraph; the mail address follows and mailEnd closes both. A translation of these two
// must therefore end with the open tag as well.
QString helpText(Help help, const QString &mail)
{
    const QString mailEnd = QStringLiteral("</b>.</p>");
    switch (help) {
    case VolumeHelp:
        return tx("<p><center>Volume map</center></p><p>Try not to use the <font color=red><b>red</b></font> "
                  "marked area . If you still want to use it, the volume will be dropped if the engine RPM lasts "
                  "more than <font color=red><b>30</b></font> seconds in this area.. This limitation is <font "
                  "color=red><b>required</b></font> otherwise the external noise generator will be "
                  "damaged.</p><p>In order to use this area, set a new spot outside the area and move it into the "
                  "area.</p><p>Left mousebutton: Creates a new spot<br/>Right mousebutton:  Removes existing spot "
                  "close to the mouse pointer</p>");
    case SpeedHelp:
        return tx("<p>This map adjust the overall volume of the module as a function of the vehicle "
                  "speed.</p><p>Warning: This is only supported on vehicles where the speed signal is "
                  "detected.</p><p>If this signal is not supported by your vehicle, please contact us by email: "
                  "<b>")
               + mail + mailEnd;
    case ThrottleHelp:
        return tx("<p>This map adjust the overall volume of the module as a function of the throttle "
                  "position.</p><p>Warning: This is only supported on vehicles where the throttle signal is "
                  "detected.</p><p>If this signal is not supported by your vehicle, please contact us by email: "
                  "<b>")
               + mail + mailEnd;
    case PowerStartHelp:
        return tx("<p>This map defines the power start behaviour.</p><p>Make sure that powerstart 1 or 2 are "
                  "enabled. If the car has a delay on ignition line, one should move the map to a later point in "
                  "order to get proper roar sound. Time is defined in milliseconds</p>");
    case NoHelp:
        break;
    }
    return QString();
}

// Writes the profile into the widgets already there and leaves buttons, slider and titles alone.
// Maps and options the capabilities do not offer are skipped, and so are widgets the page does not
// have, for instance because it was built with other capabilities.
QWidget *refresh(QWidget *page, const zvoProfile &profile, const ProfileCapabilities &caps)
{
    for (const char *name : kRefreshOrder) {
        const PlotRow *row = plotRow(name);
        // The null test has to come first, because the rules are looked up through the row.
        if (!row || !zvoMapRulesOf(row->mapType).offeredBy(caps))
            continue;
        if (auto *plot = page->findChild<Interactive::QInteractivePlot *>(QLatin1String(name)))
            plot->setPoints(profile.maps[row->mapType]);
    }
    for (const OptionBox &box : kOptionBoxes) {
        if (!(caps.optionBoxes() & box.bit))
            continue;
        if (auto *cb = page->findChild<QCheckBox *>(QLatin1String(box.name)))
            cb->setChecked(profile.optionBits & box.bit);
    }
    return page;
}

// Makes one plot, set up from its table row and the rules of its map. It has no parent yet: the
// caller puts it into the map tabs, which take ownership. Whether the map is offered at all is
// checked by the caller.
Interactive::QInteractivePlot *makePlot(const PlotRow &row, const zvoProfile &profile,
                                        const ProfileCapabilities &caps, const QString &mail)
{
    auto *plot = new Interactive::QInteractivePlot;
    plot->setObjectName(QLatin1String(row.name));
    const zvoMapRules &rules = zvoMapRulesOf(row.mapType);
    // The most points can depend on the capabilities, so it is asked for here, while the four
    // limits are plain values of the rules.
    plot->setMaxPoints(rules.maxPoints(caps));
    plot->setPointLimits(rules.xMin, rules.xMax, rules.yMin, rules.yMax);
    plot->setAxisRange(row.range[0], row.range[1], row.range[2], row.range[3]);
    plot->setTitle(tx(row.title));
    plot->setZoomSteps(row.zoomIn, 0);
    plot->setChartTheme(QtCharts::QChart::ChartThemeDark);
    if (row.help != NoHelp)
        plot->setToolTip(helpText(row.help, mail));
    plot->setGridPenStyle(Qt::DotLine);
    plot->setTickSpacing(row.tickX, row.tickY);
    plot->setLimitPanning(true);
    plot->setLineColor(QColor(106, 128, 188, 255));
    plot->setAxesVisible(false);
    // The axis titles are matched by map type, not by position, so the two tables may differ in
    // order. A map without a row there would simply get no axis titles.
    for (const AxisTitles &axes : kAxisTitles)
        if (axes.mapType == row.mapType)
            plot->setAxisTitles(tx(axes.x), tx(axes.y));
    // The rules say whether the ends are fixed while the plot asks whether they are free, hence
    // the negation.
    plot->setEndPointsFree(!rules.fixedEnds);
    if (row.mapType == zvoMapRpmTranslation || row.mapType == zvoMapIrregularRun) {
        plot->setMarkerSize(10);
        plot->setMarkerShape(QtCharts::QScatterSeries::MarkerShapeCircle);
    }
    plot->setPoints(profile.maps[row.mapType]);
    plot->setStyleSheet(QLatin1String(kPlotStyle));
    // The zone is the area between two horizontal lines, each given by its two end points. Both
    // maps use the same x values, which makes it a rectangle.
    if (row.mapType == zvoMapVolume) {
        // 2500..7200 rpm at volume 64..100: the noise generator may not run there for long
        const QMap<double, double> upper { { 2500, 100 }, { 7200, 100 } };
        const QMap<double, double> lower { { 2500, 64 }, { 7200, 64 } };
        plot->setDangerZone(upper, lower);
    }
    return plot;
}

} // namespace

// Remembers the state on the page and switches the widgets that need a module. The lookup
// tolerates missing ones, as a page built without the test slider has none to switch.
void setConnected(QWidget *page, bool connected)
{
    if (!page)
        return;
    page->setProperty("zvoConnected", connected);
    for (const char *name : { "test", "upload", "download", "factorydefaults" })
        if (auto *button = page->findChild<QPushButton *>(QLatin1String(name)))
            button->setEnabled(connected);
    if (auto *slider = page->findChild<QSlider *>(QStringLiteral("Slider_TestRPM")))
        slider->setEnabled(connected);
}

bool isConnected(const QWidget *page)
{
    if (!page)
        return false;
    const QVariant v = page->property("zvoConnected");
    // A page on which setConnected was never called has no such property and counts as connected.
    // Only an explicit false, or a null page, gives false.
    return !v.isValid() || v.toBool();
}

// Cuts the links to the mappers; the widgets stay on the page and keep their enabled state. A
// slider that reports through Options::testSpeed is not affected, because that connection has the
// slider itself as receiver, not a mapper.
void unmap(QWidget *page, const Mappers &mappers)
{
    if (!page)
        return;
    for (QSignalMapper *mapper : { mappers.test, mappers.upload, mappers.download, mappers.factoryDefaults,
                                   mappers.fileImport, mappers.fileExport, mappers.slider }) {
        if (!mapper)
            continue;
        for (QWidget *w : page->findChildren<QWidget *>()) {
            if (!qobject_cast<QPushButton *>(w) && !qobject_cast<QSlider *>(w))
                continue;
            // Both steps are needed for a full separation: removing the mapping forgets the
            // profile index but leaves the signal connected, and disconnecting alone would leave
            // the index in the mapper.
            mapper->removeMappings(w);
            QObject::disconnect(w, nullptr, mapper, nullptr);
        }
    }
}

// Indexes count from 0 and page names from 1, so index 0 gives "TabMAP_1". findPage relies on the
// same rule.
QString pageName(int profileIndex)
{
    return QStringLiteral("TabMAP_%1").arg(profileIndex + 1);
}

// The search goes through all levels below the tab widget, since its pages are not its direct
// children.
QWidget *findPage(const QTabWidget *tabs, int profileIndex)
{
    return tabs ? tabs->findChild<QWidget *>(pageName(profileIndex)) : nullptr;
}

QWidget *buildProfileTab(QTabWidget *tabs, int profileIndex, const QString &tabTitle, const zvoProfile &profile,
                         const ProfileCapabilities &caps, const Options &options)
{
    return buildProfileTab(tabs, findPage(tabs, profileIndex), profileIndex, tabTitle, profile, caps, options);
}

// Without a tab widget the result is null, even if a page is given. For an existing page the title
// and the options are not used, so new mappers or a new support mail do not reach it this way.
QWidget *buildProfileTab(QTabWidget *tabs, QWidget *existing, int profileIndex, const QString &tabTitle,
                         const zvoProfile &profile, const ProfileCapabilities &caps, const Options &options)
{
    if (!tabs)
        return nullptr;
    if (existing) {
        // A page with its document shows the document: the read or the
        // import is in it and a step of the page's history already.
        zvoPageEditor *editor = zvoPageEditor::of(existing);
        // With a document the editor has to take the data. Setting the widgets directly would
        // leave the document behind what the page shows.
        if (editor && editor->document())
            editor->replaceContents(profile);
        else
            refresh(existing, profile, caps);
        return existing;
    }

    // Created without a parent; addTab near the end hands it to the tab widget. Until then a
    // search below the tabs does not find it.
    auto *page = new QWidget;
    page->setObjectName(pageName(profileIndex));
    auto *mapTabs = new QTabWidget;
    mapTabs->setStyleSheet(QStringLiteral("QTabWidget::pane {background-color: #1c2f56}"));
    auto *grid = new QGridLayout;
    auto *optionColumn = new QVBoxLayout;
    // The buttons wrap into a second line when the window is narrow.
    auto *buttonRow = new zvoWrappingRow;
    optionColumn->setAlignment(Qt::AlignTop);
    buttonRow->setAlignment(Qt::AlignTop);
    page->setLayout(grid);
    grid->setSizeConstraint(QLayout::SetMaximumSize);

    // Collects the plots and check boxes made below together with their map type or bit, so the
    // editor gets them directly and need not look them up by name.
    zvoPageEditor::Views views;
    for (const OptionBox &box : kOptionBoxes) {
        if (!(caps.optionBoxes() & box.bit))
            continue;
        auto *cb = new QCheckBox(tx(box.text));
        cb->setObjectName(QLatin1String(box.name));
        cb->setChecked(profile.optionBits & box.bit);
        cb->setToolTip(tx(box.tooltip));
        optionColumn->addWidget(cb);
        views.boxes.append(qMakePair(box.bit, cb));
    }

    const Mappers &m = options.mappers;
    // Same order as kButtons; the loop pairs the two by index.
    QSignalMapper *const mappers[] = { m.test, m.upload, m.download, m.factoryDefaults, m.fileImport, m.fileExport };
    static_assert(sizeof mappers / sizeof mappers[0] == sizeof kButtons / sizeof kButtons[0], "one mapper per button");
    for (size_t i = 0; i < sizeof kButtons / sizeof kButtons[0]; ++i) {
        const PageButton &b = kButtons[i];
        auto *button = new QPushButton(tx(b.text));
        button->setObjectName(QLatin1String(b.name));
        button->setToolTip(tx(b.tooltip));
        // Without a mapper the button is still created and shown, but its click is connected to
        // nothing here.
        if (mappers[i]) {
            QObject::connect(button, &QPushButton::clicked, mappers[i], kMap);
            mapTo(mappers[i], button, profileIndex);
        }
        buttonRow->addWidget(button);
    }

    // Table order is tab order, but maps not offered leave no gap. With the second row missing,
    // the third row's plot sits at tab 1, so a tab has to be found by its plot and not by its row
    // number.
    for (const PlotRow &row : kPlots) {
        if (!zvoMapRulesOf(row.mapType).offeredBy(caps))
            continue;
        Interactive::QInteractivePlot *plot = makePlot(row, profile, caps, options.supportMail);
        views.plots.append(qMakePair(row.mapType, plot));
        mapTabs->addTab(plot, zvoMapRulesOf(row.mapType).shownTitle());
    }

    // The column span of -1 stretches the button row to the right edge of the grid, over both the
    // option column and the map tabs.
    grid->addLayout(buttonRow, 0, 0, 1, -1);
    optionColumn->addStretch(1);
    grid->addLayout(optionColumn, 1, 0);
    grid->addWidget(mapTabs, 1, 1);

    if (options.testSlider) {
        auto *slider = new QSlider(Qt::Horizontal);
        // Mapper and callback exclude each other. With both connected, one move of the slider
        // would be reported twice.
        if (m.slider && !options.testSpeed) {
            QObject::connect(slider, &QSlider::valueChanged, m.slider, kMap);
            mapTo(m.slider, slider, profileIndex);
        }
        slider->setObjectName(QStringLiteral("Slider_TestRPM"));
        slider->setRange(0, 7200);
        slider->setToolTip(tx(kSliderTip));
        slider->setFocusPolicy(Qt::StrongFocus);
        slider->setTickPosition(QSlider::TicksBothSides);
        // Page Up/Down move a tenth of the range (20 rpm a press went
        // nowhere on a range of 7200).
        slider->setPageStep(720);
        slider->setValue(800);   // the page is not in the tab widget yet: the slot finds nothing
        auto *sliderGrid = new QGridLayout;
        // Starts as "-" although the slider stands at 800: no speed has been applied yet, and
        // retranslatePage reads this text as that sign.
        auto *label = new QLabel(QStringLiteral("-"));
        label->setObjectName(QStringLiteral("SliderValue"));
        // What the slider sets, before it.
        auto *title = new QLabel(tx(kSliderTitle));
        title->setObjectName(QStringLiteral("SliderTitle"));
        title->setBuddy(slider);
        sliderGrid->addWidget(title, 0, 0, 10, 1, Qt::AlignVCenter);
        sliderGrid->addWidget(slider, 0, 1, 10, 1);
        sliderGrid->addWidget(label, 5, 2, Qt::AlignTop);
        grid->addLayout(sliderGrid, 2, 1);
        // after the start value: a new page sends no speed
        if (options.testSpeed) {
            // The lambda holds its own copy of the function, because the options are a reference
            // that need not outlive this call while the slider does. With the slider as context,
            // the connection ends when the slider is destroyed.
            const auto testSpeed = options.testSpeed;
            QObject::connect(slider, &QSlider::valueChanged, slider,
                             [testSpeed, profileIndex](int value) { testSpeed(profileIndex, value); });
        }
    }

    page->setProperty(kSupportMailProperty, options.supportMail);
    // Has to come after the loops above, as the views are complete only then.
    zvoPageEditor::attach(page, tabTitle, profile, views, caps);
    tabs->addTab(page, tabTitle);
    // In the window the page has its font: the value label is made as wide
    // as its widest text, so the slider keeps its length when a value shows.
    if (auto *value = page->findChild<QLabel *>(QStringLiteral("SliderValue"))) {
        // Applies the final style and font first; a size hint taken earlier could be measured in
        // another font.
        value->ensurePolished();
        const QString shown = value->text();
        // 7200 is the top of the slider's range. The text is set only for measuring and then put
        // back, so the label still reads "-" on a new page.
        value->setText(tx(QT_TRANSLATE_NOOP("zvoRemoteMessage", "%1 u/min")).arg(7200));
        value->setMinimumWidth(value->sizeHint().width());
        value->setText(shown);
    }
    return page;
}

// Reverse lookup from a plot's object name. The comparison is exact and case-sensitive.
int mapTypeOfPlot(const QString &objectName)
{
    for (const PlotRow &row : kPlots)
        if (objectName == QLatin1String(row.name))
            return row.mapType;
    return 0;
}

// Answers only for map types that have a row in the plot table; another type gives an empty string
// without asking the rules.
QString mapTitle(int mapType)
{
    for (const PlotRow &row : kPlots)
        if (row.mapType == mapType)
            return zvoMapRulesOf(mapType).shownTitle();
    return QString();
}

// Expects exactly one option bit. A combination such as two bits set matches no row and gives an
// empty string.
QString optionTitle(quint8 bit)
{
    for (const OptionBox &box : kOptionBoxes)
        if (box.bit == bit)
            return tx(box.text);
    return QString();
}

quint8 optionBitOfBox(const QString &objectName)
{
    for (const OptionBox &box : kOptionBoxes)
        if (objectName == QLatin1String(box.name))
            return box.bit;
    return 0;
}

// Works with the value passed in and does not read the slider. A missing label is tolerated, as
// the speed is sent all the same, but without a slider or layer nothing is sent.
void applyTestSlider(QWidget *page, int profileIndex, int value, zvoRemoteMessage *layer)
{
    QSlider *slider = page ? page->findChild<QSlider *>(QStringLiteral("Slider_TestRPM")) : nullptr;
    if (!slider || !layer)
        return;
    QLabel *label = page->findChild<QLabel *>(QStringLiteral("SliderValue"));
    int v = value;
    // 0 means off and passes, as does 600. A value of 300 becomes 601, so the slider cannot rest
    // between off and the lowest speeds.
    if (v >= 1 && v <= 599) {
        // emits the change again; that inner call sends 601 and this one finds it sent
        slider->setValue(601);
        v = 601;
    }
    // The layer's return value replaces the requested one, so the label and the lines on the maps
    // show what the layer answered.
    v = layer->applyTestSpeed(profileIndex, v);
    if (label)
        label->setText(sliderText(v));
    showTestSpeed(page, v);
}

// Stores the speed even if the page has none of these plots, so testSpeedShown still answers. For
// -5 it stores 0 and clears the lines.
void showTestSpeed(QWidget *page, int rpm)
{
    if (!page)
        return;
    page->setProperty(kTestSpeedProperty, qMax(0, rpm));
    for (const PlotRow &row : kPlots) {
        if (!overEngineSpeed(row.mapType))
            continue;
        auto *plot = page->findChild<Interactive::QInteractivePlot *>(QLatin1String(row.name));
        if (!plot)
            continue;
        if (rpm > 0)
            plot->setMarkedX(rpm, sliderText(rpm));
        else
            plot->clearMarkedX();
    }
}

// A property that was never set converts to 0, so a new page reads as showing no speed.
int testSpeedShown(const QWidget *page)
{
    return page ? page->property(kTestSpeedProperty).toInt() : 0;
}

// Goes through the full tables without asking the capabilities: what the page lacks is not found
// and is skipped. Points, check states and the slider's value are not touched.
void retranslatePage(QWidget *page)
{
    if (!page)
        return;
    for (const OptionBox &box : kOptionBoxes) {
        if (auto *cb = page->findChild<QCheckBox *>(QLatin1String(box.name))) {
            cb->setText(tx(box.text));
            cb->setToolTip(tx(box.tooltip));
        }
    }
    for (const PageButton &b : kButtons) {
        if (auto *button = page->findChild<QPushButton *>(QLatin1String(b.name))) {
            button->setText(tx(b.text));
            button->setToolTip(tx(b.tooltip));
        }
    }
    const QString mail = page->property(kSupportMailProperty).toString();
    // Fetched once, before the loop. The page does not keep a pointer to its map tabs, so each
    // plot is looked for in every tab widget below it; indexOf gives -1 where it is not a tab.
    const QList<QTabWidget *> tabWidgets = page->findChildren<QTabWidget *>();
    for (const PlotRow &row : kPlots) {
        auto *plot = page->findChild<Interactive::QInteractivePlot *>(QLatin1String(row.name));
        if (!plot)
            continue;
        plot->setTitle(tx(row.title));
        if (row.help != NoHelp)
            plot->setToolTip(helpText(row.help, mail));
        for (const AxisTitles &axes : kAxisTitles)
            if (axes.mapType == row.mapType)
                plot->setAxisTitles(tx(axes.x), tx(axes.y));
        for (QTabWidget *tabs : tabWidgets) {
            const int at = tabs->indexOf(plot);
            if (at >= 0)
                tabs->setTabText(at, zvoMapRulesOf(row.mapType).shownTitle());
        }
    }
    if (auto *title = page->findChild<QLabel *>(QStringLiteral("SliderTitle")))
        title->setText(tx(kSliderTitle));
    if (auto *slider = page->findChild<QSlider *>(QStringLiteral("Slider_TestRPM"))) {
        slider->setToolTip(tx(kSliderTip));
        // "-" until the slider was first applied, whatever its value
        auto *label = page->findChild<QLabel *>(QStringLiteral("SliderValue"));
        // The text is made from the stored speed, not from the slider. At a stored 3000 it becomes
        // the new language's form of "3000 u/min", while a new page keeps its "-".
        if (label && label->text() != QLatin1String("-"))
            label->setText(sliderText(testSpeedShown(page)));
    }
    // The test speed's label in the new language.
    if (const int rpm = testSpeedShown(page))
        showTestSpeed(page, rpm);
}

} // namespace zvoProfilePage
