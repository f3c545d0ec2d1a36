// The profile pages: which widgets a page has for what the module offers,
// maps and option bits through a page and back, the refresh of an existing
// page, the mapping of every button to its profile and the test slider
// through the message layer.
#include "qinteractiveplot.h"
#include "zvo_protocol.h"
#include "zvopageeditor.h"
#include "zvoprofiledocument.h"
#include "zvoprofilepage.h"
#include "zvoremotemessage.h"
#include "zvotestmain.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalMapper>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTranslator>
#include <QtTest>

#include <memory>

using Interactive::QInteractivePlot;

namespace {

// Capabilities with the given map bytes set and option byte 9.
ProfileCapabilities capsWith(const QList<int> &mapBytes, quint8 boxes, qint16 maxPoints = 16)
{
    // Byte 0 is set for every capability set built here, also for the one that offers no maps and
    // no boxes.
    ProfileCapabilities c;
    c.bytes[0] = 1;
    for (int b : mapBytes)
        c.bytes[b] = 1;
    // The maximum is split high byte first: 16 becomes 0x00 in byte 7 and 0x10 in byte 8. The
    // detour through quint16 keeps the shift free of the sign, so -32768 becomes 0x80 and 0x00.
    c.bytes[7] = quint8(quint16(maxPoints) >> 8);
    c.bytes[8] = quint8(maxPoints);
    // One bit for each check box: 0x01 cb_ProfilActive, 0x02 cb_RoarActive, 0x04
    // cb_AlwaysRoarActive, 0x08 cb_irregularRunActive. The option bits of a profile use the same
    // order.
    c.bytes[9] = boxes;
    return c;
}

// Indexes into ProfileCapabilities::bytes, not map types: byte 2 offers the volume map, which is
// type 1, and byte 13 the throttle map, type 7. The gap leaves out bytes 7 to 9, which hold the
// point maximum and the boxes.
const QList<int> kAllMaps { 2, 3, 4, 10, 11, 12, 13 };

// A profile with points in all seven maps and the given option bits. No two maps are alike, so a
// map that ends up under the wrong type fails the comparison. The volume map must keep its three
// points, since pointMaximum counts on them.
zvoProfile sampleProfile(quint8 bits)
{
    zvoProfile p;
    p.optionBits = bits;
    p.maps[zvoMapVolume] = { { 600, 20 }, { 3000, 70 }, { 7200, 100 } };
    p.maps[zvoMapRpmTranslation] = { { 600, 700 }, { 7200, 6500 } };
    p.maps[zvoMapIrregularRun] = { { 600, 150 }, { 1200, 0 }, { 7200, 0 } };
    p.maps[zvoMapSpeedVolume] = { { 0, 100 }, { 120, 80 }, { 340, 60 } };
    p.maps[zvoMapEngineRoar] = { { 100, 50 }, { 200, 2100 }, { 2000, 0 }, { 10000, 0 } };
    p.maps[zvoMapLoadFluctuation] = { { 600, 5 }, { 7200, 10 } };
    p.maps[zvoMapThrottleVolume] = { { 0, 50 }, { 100, 100 } };
    return p;
}

// Keeps the order of the list, so comparing the result also checks the order in which findChildren
// finds the widgets.
QStringList namesOf(const QList<QObject *> &objects)
{
    QStringList names;
    for (const QObject *o : objects)
        names << o->objectName();
    return names;
}

// The object names of the tab contents from left to right. On a map tab widget these are the names
// of the plots, as each plot is itself the content of its tab.
QStringList tabNames(const QTabWidget *tabs)
{
    QStringList names;
    for (int i = 0; i < tabs->count(); ++i)
        names << tabs->widget(i)->objectName();
    return names;
}

} // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name with
// _data at the end. init and cleanup run around every row, so no row sees the pages of another.
// The class is declared in a .cpp file, so its moc output has to be included at the end.
class TestProfilePage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void widgetsPerCapabilities_data();
    void widgetsPerCapabilities();
    void plotSettings_data();
    void plotSettings();
    void pointMaximum_data();
    void pointMaximum();
    void mapsThroughAPage_data();
    void mapsThroughAPage();
    void refreshKeepsOnePage();
    void buttonsMapToTheirProfile_data();
    void buttonsMapToTheirProfile();
    void testSliderThroughTheLayer();
    void textsOfTheLanguageAtBuild();

private:
    // Builds or refreshes the page of a zero-based index; index 2 gets the tab text "Map &3". The
    // mappers and the test speed callback are read from the members during the call, so a test
    // that needs them must set them first.
    QWidget *build(int index, const ProfileCapabilities &caps, const zvoProfile &profile, bool slider = false)
    {
        zvoProfilePage::Options o;
        o.mappers = m_mappers;
        o.testSpeed = m_testSpeed;
        o.testSlider = slider;
        o.supportMail = QStringLiteral("help@example.org");
        return zvoProfilePage::buildProfileTab(m_tabs.get(), index, QStringLiteral("Map &%1").arg(index + 1),
                                               profile, caps, o);
    }

    // The page's document, as the window gives it when the module sent
    // `profile`: what the page sends and edits.
    zvoProfileDocument *giveDocument(QWidget *page, int number, const zvoProfile &profile)
    {
        // The profile takes the way of real data: it is turned into a record chain and the
        // document reads that chain. The number counts from 1 while build() counts from 0, so the
        // page built with index 3 gets document number 4. The page must already have its editor.
        QByteArray chain;
        zvoBuildProfileChain(profile, chain);
        auto *document = new zvoProfileDocument(number, page);
        document->moduleSent(chain);
        zvoPageEditor::of(page)->setDocument(document);
        return document;
    }
    // What the page shows: its check boxes and plots.
    static zvoProfile shownOn(const QWidget *page)
    {
        // Read from the widgets alone and not from a document, so it also works on a page that was
        // given none. A box or plot the page lacks adds nothing: its bit stays clear and its map
        // stays empty.
        zvoProfile shown;
        for (const QCheckBox *box : page->findChildren<QCheckBox *>())
            if (box->isChecked())
                shown.optionBits |= zvoProfilePage::optionBitOfBox(box->objectName());
        for (const QInteractivePlot *plot : page->findChildren<QInteractivePlot *>())
            shown.maps[zvoProfilePage::mapTypeOfPlot(plot->objectName())] = plot->points();
        return shown;
    }

    // Owns the tab widget and through it every page, so the raw page pointers in a test are valid
    // only until cleanup.
    std::unique_ptr<QTabWidget> m_tabs;
    // Points to mappers that belong to a test. init() clears the pointers, because the mappers of
    // buttonsMapToTheirProfile are locals and gone when the next row starts.
    zvoProfilePage::Mappers m_mappers;
    // Called with the page index and the slider value. It is empty unless a test sets it, and then
    // moving a slider reaches no layer.
    std::function<void(int, int)> m_testSpeed;
};

void TestProfilePage::init()
{
    m_tabs.reset(new QTabWidget);
    // A tab that is no profile page comes first, so the first page built lands at tab index 1 and
    // a tab index can't pass for a profile index.
    m_tabs->addTab(new QWidget, QStringLiteral("Control"));
    m_mappers = zvoProfilePage::Mappers();
    m_testSpeed = nullptr;
}

void TestProfilePage::cleanup()
{
    // Runs after a failed row as well, since a failed check only returns from the test function.
    m_tabs.reset();
}

void TestProfilePage::widgetsPerCapabilities_data()
{
    // The column types must be exactly those named in QFETCH; Qt Test aborts on a mismatch. The
    // boxes are therefore an int here and are narrowed to quint8 only where they are used.
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<int>>("mapBytes");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<bool>("slider");
    QTest::addColumn<QStringList>("checkBoxes");
    QTest::addColumn<QStringList>("plots");
    QTest::addColumn<QStringList>("tabTexts");

    const QStringList allBoxes { "cb_ProfilActive", "cb_RoarActive", "cb_AlwaysRoarActive", "cb_irregularRunActive" };
    // In the order of the tabs, which is not that of the capability bytes: RPMTranslation belongs
    // to byte 4 but stands before PlotVolume with byte 2. allTexts follows the same order.
    const QStringList allPlots { "RPMTranslation", "PlotVolume",         "irregularRun", "irregularLoad",
                                 "PlotSpeedVolume", "PlotThrottleVolume", "EngineRoarMap" };
    const QStringList allTexts { "U/min Translation", "Volume", "Spreizung (unrunder Leerlauf)", "Lastschwankungen",
                                 "GALA", "Throttle", "Powerstart" };
    QTest::newRow("everything, with the test slider")
        << 0 << kAllMaps << 0x0F << true << allBoxes << allPlots << allTexts;
    QTest::newRow("nothing offered") << 5 << QList<int>() << 0 << false << QStringList() << QStringList()
                                     << QStringList();
    // One byte and one bit on their own, which ties byte 13 to the throttle plot and 0x08 to the
    // irregular idle box.
    QTest::newRow("irregular idle box and throttle map only")
        << 2 << QList<int>{ 13 } << 0x08 << false << QStringList{ "cb_irregularRunActive" }
        << QStringList{ "PlotThrottleVolume" } << QStringList{ "Throttle" };
    // An index with two digits: the page has to be named TabMAP_12.
    QTest::newRow("profile index 11") << 11 << QList<int>{ 2, 4 } << 0x03 << true
                                      << QStringList{ "cb_ProfilActive", "cb_RoarActive" }
                                      << QStringList{ "RPMTranslation", "PlotVolume" }
                                      << QStringList{ "U/min Translation", "Volume" };
}

void TestProfilePage::widgetsPerCapabilities()
{
    QFETCH(int, index);
    QFETCH(QList<int>, mapBytes);
    QFETCH(int, boxes);
    QFETCH(bool, slider);
    QFETCH(QStringList, checkBoxes);
    QFETCH(QStringList, plots);
    QFETCH(QStringList, tabTexts);

    // The sample profile has points in all seven maps, so a missing plot can only come from the
    // capabilities.
    QWidget *page = build(index, capsWith(mapBytes, quint8(boxes)), sampleProfile(0), slider);
    QVERIFY(page);
    QCOMPARE(page->objectName(), QStringLiteral("TabMAP_%1").arg(index + 1));
    // The "Control" tab and the new page.
    QCOMPARE(m_tabs->count(), 2);
    QCOMPARE(m_tabs->widget(1), page);
    QCOMPARE(m_tabs->tabText(1), QStringLiteral("Map &%1").arg(index + 1));
    QCOMPARE(zvoProfilePage::findPage(m_tabs.get(), index), page);

    QList<QObject *> found;
    for (QCheckBox *cb : page->findChildren<QCheckBox *>())
        found << cb;
    QCOMPARE(namesOf(found), checkBoxes);

    found.clear();
    QStringList texts;
    for (QPushButton *b : page->findChildren<QPushButton *>()) {
        found << b;
        texts << b->text();
    }
    // The extra parentheses are needed: the preprocessor would take the commas inside the braces
    // as separators of macro arguments.
    QCOMPARE(namesOf(found),
             (QStringList{ "test", "upload", "download", "factorydefaults", "fileimport", "fileexport" }));
    QCOMPARE(texts, (QStringList{ "&Test", "&Sichern", "&Laden", "&Werkseinstellung Laden", "Datei &Import",
                                  "Datei &Export" }));

    // The map tab widget is there even when no map is offered; it then has no tabs.
    auto *mapTabs = page->findChild<QTabWidget *>();
    QVERIFY(mapTabs);
    QCOMPARE(tabNames(mapTabs), plots);
    QStringList shownTexts;
    for (int i = 0; i < mapTabs->count(); ++i)
        shownTexts << mapTabs->tabText(i);
    QCOMPARE(shownTexts, tabTexts);

    auto *grid = qobject_cast<QGridLayout *>(page->layout());
    QVERIFY(grid);
    QCOMPARE(grid->rowCount(), slider ? 3 : 2);
    // button row across the top, option column and map tabs below, slider grid under the map tabs
    auto position = [grid](int item) {
        // The layout numbers its items in the order they were added, so these checks fix the order
        // of building as well as the cells.
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(item, &row, &column, &rowSpan, &columnSpan);
        return QList<int>{ row, column, rowSpan, columnSpan };
    };
    QCOMPARE(grid->count(), slider ? 4 : 3);
    QCOMPARE(position(0), (QList<int>{ 0, 0, 1, 2 }));
    QVERIFY(qobject_cast<QHBoxLayout *>(grid->itemAt(0)->layout()));
    QCOMPARE(grid->itemAt(0)->layout()->count(), 6);
    QCOMPARE(position(1), (QList<int>{ 1, 0, 1, 1 }));
    QCOMPARE(grid->itemAt(1)->layout()->count(), checkBoxes.size() + 1);   // and the stretch
    QCOMPARE(position(2), (QList<int>{ 1, 1, 1, 1 }));
    QCOMPARE(grid->itemAt(2)->widget(), mapTabs);
    if (slider)
        QCOMPARE(position(3), (QList<int>{ 2, 1, 1, 1 }));
    // Looked up in every row, because without the option both the slider and its label must be
    // missing and not merely hidden.
    auto *s = page->findChild<QSlider *>(QStringLiteral("Slider_TestRPM"));
    auto *label = page->findChild<QLabel *>(QStringLiteral("SliderValue"));
    QCOMPARE(s != nullptr, slider);
    QCOMPARE(label != nullptr, slider);
    if (slider) {
        QCOMPARE(s->orientation(), Qt::Horizontal);
        QCOMPARE(s->minimum(), 0);
        QCOMPARE(s->maximum(), 7200);
        QCOMPARE(s->pageStep(), 720);   // a tenth of the range
        QCOMPARE(s->value(), 800);
        QCOMPARE(s->tickPosition(), QSlider::TicksBothSides);
        QCOMPARE(s->focusPolicy(), Qt::StrongFocus);
        // The slider starts at 800 but the label shows no speed, as the start value does not count
        // as a speed that was set.
        QCOMPARE(label->text(), QStringLiteral("-"));
    }
}

void TestProfilePage::plotSettings_data()
{
    // The chart titles are texts of their own and can differ from the tab texts: the tab "GALA"
    // has the title "Speed dependent volume adjustment". An empty tooltipStart stands for a plot
    // without any tooltip.
    QTest::addColumn<QString>("plot");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("tooltipStart");
    QTest::addColumn<bool>("mailInTooltip");
    QTest::newRow("rpm translation") << "RPMTranslation" << "U/min Translation" << QString() << false;
    QTest::newRow("volume") << "PlotVolume" << "Volume" << "<p><center>Volume map</center></p>" << false;
    QTest::newRow("irregular run") << "irregularRun" << "Spreizung (unrunder Leerlauf)" << QString() << false;
    QTest::newRow("irregular load") << "irregularLoad" << "Lastschwankung" << QString() << false;
    QTest::newRow("speed volume") << "PlotSpeedVolume" << "Speed dependent volume adjustment"
                                  << "<p>This map adjust the overall volume of the module as a function of the vehicle speed."
                                  << true;
    QTest::newRow("throttle volume") << "PlotThrottleVolume" << "Throttle dependent volume adjustment"
                                     << "<p>This map adjust the overall volume of the module as a function of the throttle position."
                                     << true;
    QTest::newRow("engine roar") << "EngineRoarMap" << "Engine Roar Map"
                                 << "<p>This map defines the power start behaviour.</p>" << false;
}

void TestProfilePage::plotSettings()
{
    QFETCH(QString, plot);
    QFETCH(QString, title);
    QFETCH(QString, tooltipStart);
    QFETCH(bool, mailInTooltip);
    QWidget *page = build(0, capsWith(kAllMaps, 0x0F), sampleProfile(0));
    auto *p = page->findChild<QInteractivePlot *>(plot);
    QVERIFY(p);
    QCOMPARE(p->chart()->title(), title);
    QCOMPARE(p->chart()->theme(), QtCharts::QChart::ChartThemeDark);
    // transparent over the page, but not what it shows in windows of their
    // own (tooltips): no rule for every widget below it
    QCOMPARE(p->styleSheet(), QStringLiteral("QGraphicsView, QAbstractItemView { background-color: transparent }"));
    // The empty case needs its own check, since every string starts with the empty string and
    // startsWith would accept any tooltip.
    if (tooltipStart.isEmpty())
        QVERIFY(p->toolTip().isEmpty());
    else
        QVERIFY2(p->toolTip().startsWith(tooltipStart), qPrintable(p->toolTip()));
    // The address is the supportMail that build() passes in. Comparing with the flag also makes
    // sure that the other plots do not end with it.
    QCOMPARE(p->toolTip().endsWith(QStringLiteral("<b>help@example.org</b>.</p>")), mailInTooltip);
}

// The point maximum of bytes 7-8: a plot full at the maximum takes no more
// points by click; 0 or a negative maximum takes any number.
void TestProfilePage::pointMaximum_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<bool>("accepts");
    // The limits are chosen around the three points of the sample volume map: 3 leaves no room, 4
    // leaves room for one.
    QTest::newRow("3: full") << 3 << false;
    QTest::newRow("4: room for one") << 4 << true;
    QTest::newRow("0: no limit") << 0 << true;
    // As a qint16 this is -32768, which capsWith writes as the bytes 0x80 and 0x00.
    QTest::newRow("0x8000: no limit") << int(qint16(0x8000)) << true;
}

void TestProfilePage::pointMaximum()
{
    QFETCH(int, maximum);
    QFETCH(bool, accepts);
    QWidget *page = build(0, capsWith({ 2 }, 0, qint16(maximum)), sampleProfile(0));
    zvoProfileDocument *document = giveDocument(page, 1, sampleProfile(0));
    // The window must have its size, show the page and be exposed before the click, because the
    // pixel position of a chart value depends on the finished layout.
    m_tabs->resize(900, 600);
    m_tabs->setCurrentWidget(page);
    m_tabs->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_tabs.get()));
    auto *plot = page->findChild<QInteractivePlot *>(QStringLiteral("PlotVolume"));
    QVERIFY(plot);
    // A free spot: the neighbours are at 3000 and 7200, and the line between them is at about 84
    // for x = 5000, far above 30. The click therefore asks for a new point and does not hit an old
    // one.
    const QPoint at = plot->chart()->mapToPosition(QPointF(5000, 30)).toPoint();
    // A scroll area gets its mouse events through its viewport, so the click has to go there and
    // not to the plot itself.
    QTest::mouseClick(plot->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // Counted in the document, since a click must change the profile and not just the drawing. The
    // next check holds the plot to the same points, also when the click was refused.
    QCOMPARE(document->profile().maps[zvoMapVolume].size(), accepts ? 4 : 3);
    QCOMPARE(plot->points(), document->profile().maps[zvoMapVolume]);
}

void TestProfilePage::mapsThroughAPage_data()
{
    QTest::addColumn<QList<int>>("mapBytes");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<int>("bitsIn");
    QTest::addColumn<int>("bitsOut");
    QTest::addColumn<QList<int>>("typesOut");
    QTest::newRow("everything") << kAllMaps << 0x0F << 0x0F << 0x0F << QList<int>{ 1, 2, 3, 4, 5, 6, 7 };
    // 0x05 is bit 0 and bit 2, so cb_ProfilActive and cb_AlwaysRoarActive are checked and the two
    // others stay clear although they are shown.
    QTest::newRow("active and PowerStart-2 of four") << kAllMaps << 0x0F << 0x05 << 0x05
                                                     << QList<int>{ 1, 2, 3, 4, 5, 6, 7 };
    // What comes out is bitsIn limited to the boxes: 0x0F with only box 0x01 leaves 0x01. Of the
    // maps only type 1 remains, which byte 2 offers.
    QTest::newRow("bits without their boxes are lost") << QList<int>{ 2 } << 0x01 << 0x0F << 0x01 << QList<int>{ 1 };
    QTest::newRow("no boxes, volume and throttle maps") << QList<int>{ 2, 13 } << 0 << 0x0F << 0
                                                        << QList<int>{ 1, 7 };
}

void TestProfilePage::mapsThroughAPage()
{
    QFETCH(QList<int>, mapBytes);
    QFETCH(int, boxes);
    QFETCH(int, bitsIn);
    QFETCH(int, bitsOut);
    QFETCH(QList<int>, typesOut);
    const zvoProfile in = sampleProfile(quint8(bitsIn));
    QWidget *page = build(3, capsWith(mapBytes, quint8(boxes)), in);
    const QStringList boxNames { "cb_ProfilActive", "cb_RoarActive", "cb_AlwaysRoarActive", "cb_irregularRunActive" };
    // The position of a name in boxNames is its bit number. A box the module does not offer is
    // missing on the page and is skipped.
    for (int bit = 0; bit < 4; ++bit) {
        auto *cb = page->findChild<QCheckBox *>(boxNames[bit]);
        if (cb)
            QCOMPARE(cb->isChecked(), bool(bitsIn & (1 << bit)));
    }
    // The page's profile: its document's maps and switches the page shows.
    giveDocument(page, 4, in);
    const zvoProfile out = zvoPageEditor::of(page)->profile();
    QCOMPARE(int(out.optionBits), bitsOut);
    // The document holds all seven maps, so a type that was not offered must come back empty and
    // not with the points of the document.
    for (int type = zvoMapTypeFirst; type <= zvoMapTypeLast; ++type)
        QCOMPARE(out.maps[type], (typesOut.contains(type) ? in.maps[type] : QMap<double, double>()));

    // and the layer's record chain is made of the same
    zvoRemoteMessage layer(nullptr, nullptr, zvoConfiguration::defaults(), zvoUpdateCoordinator::startCarList(QString()),
                           new onlineupdate);
    // The layer asks for a profile by its zero-based index. The answer is false when that index
    // has no page, which the check of profile 2 below relies on: only page 3 exists, and the layer
    // reports 0 for the other.
    layer.setProfileSource([this](int index, zvoProfile *p) {
        const zvoPageEditor *editor = zvoPageEditor::of(zvoProfilePage::findPage(m_tabs.get(), index));
        if (editor)
            *p = editor->profile();
        return editor != nullptr;
    });
    QCOMPARE(layer.profileOptionBits(3), bitsOut);
    QCOMPARE(layer.profileOptionBits(2), 0);
    // buildProfilePayload gets no buffer size, so the buffer has to be as large as the longest
    // possible chain.
    std::vector<uint8_t> buffer(kMaxProfileChain);
    const int length = layer.buildProfilePayload(3, buffer.data());
    QVERIFY(length > 0);
    const zvoProfile parsed = zvoParseProfileChain(QByteArray(reinterpret_cast<const char *>(buffer.data()), length));
    for (int type : typesOut)
        QCOMPARE(parsed.maps[type], in.maps[type]);
}

// A second arrival of the same profile reloads the plots and the check
// boxes of the page and adds nothing: no second page, no map offered only
// now, and the slider stays where it is.
void TestProfilePage::refreshKeepsOnePage()
{
    QWidget *page = build(11, capsWith({ 2, 13 }, 0x03), sampleProfile(0x01), true);
    auto *slider = page->findChild<QSlider *>(QStringLiteral("Slider_TestRPM"));
    // Any value other than the start value 800 would do; a refresh that reset the slider would
    // show up.
    slider->setValue(2400);
    // The plot and the box are changed by hand first, so the refresh has something to overwrite.
    // The bits go from 0x01 to 0x03 here and must end at 0x02, which needs one box cleared and one
    // left set.
    page->findChild<QInteractivePlot *>(QStringLiteral("PlotVolume"))->setPoints({ { 600, 1 }, { 7200, 2 } });
    page->findChild<QCheckBox *>(QStringLiteral("cb_RoarActive"))->setChecked(true);

    zvoProfile again = sampleProfile(0x02);
    again.maps[zvoMapVolume] = { { 600, 33 }, { 4000, 44 }, { 7200, 55 } };
    again.maps[zvoMapThrottleVolume] = { { 0, 10 }, { 100, 90 } };
    // The capabilities now offer every map and box, yet the same page pointer must come back.
    QCOMPARE(build(11, capsWith(kAllMaps, 0x0F), again, true), page);
    QCOMPARE(m_tabs->count(), 2);
    // findChildren leaves out the object it is called on, so this finds a page wrongly nested in
    // the page, while the next line counts the pages under the whole tab widget.
    QCOMPARE(page->findChildren<QWidget *>(QStringLiteral("TabMAP_12")).size(), 0);
    QCOMPARE(m_tabs->findChildren<QWidget *>(QStringLiteral("TabMAP_12")).size(), 1);
    QCOMPARE(tabNames(page->findChild<QTabWidget *>()), (QStringList{ "PlotVolume", "PlotThrottleVolume" }));
    QVERIFY(!page->findChild<QCheckBox *>(QStringLiteral("cb_irregularRunActive")));
    QCOMPARE(slider->value(), 2400);
    const zvoProfile out = shownOn(page);
    QCOMPARE(int(out.optionBits), 0x02);
    QCOMPARE(out.maps[zvoMapVolume], again.maps[zvoMapVolume]);
    QCOMPARE(out.maps[zvoMapThrottleVolume], again.maps[zvoMapThrottleVolume]);

    // a refresh touches only what the capabilities offer
    zvoProfile third = again;
    third.maps[zvoMapVolume] = { { 600, 1 }, { 7200, 1 } };
    third.maps[zvoMapThrottleVolume] = { { 0, 1 }, { 100, 1 } };
    // Only byte 13 is offered this time: the throttle map takes the new points and the volume map
    // keeps those of the refresh before, although the profile brings new ones for both.
    build(11, capsWith({ 13 }, 0), third, true);
    const zvoProfile after = shownOn(page);
    QCOMPARE(after.maps[zvoMapVolume], again.maps[zvoMapVolume]);
    QCOMPARE(after.maps[zvoMapThrottleVolume], third.maps[zvoMapThrottleVolume]);
    QCOMPARE(int(after.optionBits), 0x02);
}

void TestProfilePage::buttonsMapToTheirProfile_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("mapper");
    // Must stay in the order of the first six targets in buttonsMapToTheirProfile, because the row
    // number is used as the index of the expected mapper.
    const char *names[] = { "test", "upload", "download", "factorydefaults", "fileimport", "fileexport" };
    for (int i = 0; i < 6; ++i)
        QTest::newRow(names[i]) << QString::fromLatin1(names[i]) << i;
}

void TestProfilePage::buttonsMapToTheirProfile()
{
    QFETCH(QString, button);
    QFETCH(int, mapper);
    QSignalMapper mappers[7];
    // Pointers to the members of m_mappers, so one loop can fill them. The slider comes last with
    // index 6, which no row expects, so a button that reaches the slider mapper fails the test.
    QSignalMapper **targets[] = { &m_mappers.test,       &m_mappers.upload,     &m_mappers.download,
                                &m_mappers.factoryDefaults, &m_mappers.fileImport, &m_mappers.fileExport,
                                &m_mappers.slider };
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    // The mappers must be in place before the pages are built, since build() hands them over at
    // that moment. The spies are held by pointer because a QSignalSpy can't be copied or moved.
    for (int i = 0; i < 7; ++i) {
        *targets[i] = &mappers[i];
        spies.emplace_back(new QSignalSpy(&mappers[i], &QSignalMapper::mappedInt));
    }
    QWidget *first = build(0, capsWith(kAllMaps, 0x0F), sampleProfile(0), true);
    QWidget *fourth = build(3, capsWith(kAllMaps, 0x0F), sampleProfile(0), true);
    // The fourth page is not the current tab when its button is clicked: the mapped index must
    // come from the page of the button and not from the tab on display.
    m_tabs->setCurrentWidget(first);
    for (auto &spy : spies)
        spy->clear();   // the slider's start value

    // Clicked in the order 3, 0, so the spy must list the indexes in that order and a fixed or
    // swapped index is noticed.
    fourth->findChild<QPushButton *>(button)->click();
    first->findChild<QPushButton *>(button)->click();
    for (int i = 0; i < 7; ++i) {
        if (i != mapper) {
            QCOMPARE(spies[i]->size(), 0);
            continue;
        }
        QCOMPARE(spies[i]->size(), 2);
        QCOMPARE(spies[i]->at(0).at(0).toInt(), 3);
        QCOMPARE(spies[i]->at(1).at(0).toInt(), 0);
    }
}

// The slider's value goes to the layer and comes back to the page:
// the start value of a new page sends nothing, 1..599 put the slider on 601
// and send it once, 0 is sent and shown as "-".
void TestProfilePage::testSliderThroughTheLayer()
{
    zvoRemoteMessage layer(nullptr, nullptr, zvoConfiguration::defaults(), zvoUpdateCoordinator::startCarList(QString()),
                           new onlineupdate);
    // Holds the local layer by reference, so the slider may only be moved while this test runs;
    // init() drops the callback before the next one.
    m_testSpeed = [&](int index, int value) {
        zvoProfilePage::applyTestSlider(zvoProfilePage::findPage(m_tabs.get(), index), index, value, &layer);
    };
    // Empties the send queue and returns the speeds in the order they were sent, so each call
    // covers only what came since the last one. A message of another kind, or for a page other
    // than index 4, gives the list { -1 }, which no check expects.
    auto sent = [&layer] {
        QList<int> speeds;
        while (_zvo_serial_data_t *f = serial_queue_get(layer.transmitPair(), 0, 0)) {
            if (serial_message_object(f->payload) != ZVO_OBJ_TEST_SPEED || f->payload[4] != 4)
                return QList<int>{ -1 };
            // High byte first: 601 arrives as 0x02 and 0x59, which is 512 + 89.
            speeds << ((f->payload[5] << 8) | f->payload[6]);
        }
        return speeds;
    };

    QWidget *page = build(4, capsWith({ 2 }, 0x01), sampleProfile(0), true);
    auto *slider = page->findChild<QSlider *>(QStringLiteral("Slider_TestRPM"));
    auto *label = page->findChild<QLabel *>(QStringLiteral("SliderValue"));
    QCOMPARE(sent(), QList<int>());
    QCOMPARE(label->text(), QStringLiteral("-"));
    // The volume map shows the speed taken while one is set, none before.
    auto *volume = page->findChild<Interactive::QInteractivePlot *>(QStringLiteral("PlotVolume"));
    QVERIFY(!volume->hasMarkedX());

    // A value between 1 and 599. The queue must hold 601 once: neither the 300 nor a second
    // message for the move of the slider to 601.
    slider->setValue(300);
    QCOMPARE(slider->value(), 601);
    QCOMPARE(sent(), QList<int>{ 601 });
    QCOMPARE(layer.testSpeed(), 601);
    QCOMPARE(label->text(), QStringLiteral("601 u/min"));
    QVERIFY(volume->hasMarkedX());
    QCOMPARE(volume->markedX(), 601.0);

    slider->setValue(2500);
    QCOMPARE(volume->markedX(), 2500.0);
    // The queue was not read after 2500, so the next check sees both values and their order.
    slider->setValue(0);
    QCOMPARE(sent(), (QList<int>{ 2500, 0 }));
    QCOMPARE(label->text(), QStringLiteral("-"));
    QCOMPARE(layer.testSpeed(), 0);
    QVERIFY(!volume->hasMarkedX());
}

// A page takes the texts of the language in use when it is built; a page
// built before a switch keeps its texts.
void TestProfilePage::textsOfTheLanguageAtBuild()
{
    const ProfileCapabilities caps = capsWith(kAllMaps, 0x0F);
    // Built without a translator, so this page has the German texts of the source.
    QWidget *before = build(0, caps, sampleProfile(0), true);
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/myBin/languages/zvoTonwerk_en.qm")));
    // Installed only while the second page is built. The texts are read after the removal, which
    // shows that the page keeps what it took.
    QCoreApplication::installTranslator(&english);
    QWidget *after = build(1, caps, sampleProfile(0), true);
    QCoreApplication::removeTranslator(&english);

    auto text = [](QWidget *page, const char *button) { return page->findChild<QPushButton *>(button)->text(); };
    QCOMPARE(text(before, "upload"), QStringLiteral("&Sichern"));
    QCOMPARE(text(after, "upload"), QStringLiteral("&Save"));
    QCOMPARE(text(after, "factorydefaults"), QStringLiteral("Load &Factory Defaults"));
    QCOMPARE(after->findChild<QCheckBox *>(QStringLiteral("cb_ProfilActive"))->text(), QStringLiteral("Active"));
    QCOMPARE(before->findChild<QCheckBox *>(QStringLiteral("cb_ProfilActive"))->text(), QStringLiteral("Aktiv"));
    auto *mapTabs = after->findChild<QTabWidget *>();
    QCOMPARE(mapTabs->tabText(mapTabs->indexOf(after->findChild<QWidget *>(QStringLiteral("PlotSpeedVolume")))),
             QStringLiteral("SDVA"));
    // This text is put together by build() and handed over, so the language does not change it.
    QCOMPARE(m_tabs->tabText(m_tabs->indexOf(after)), QStringLiteral("Map &2"));

    // the slider label follows the language in use when it is set
    zvoRemoteMessage layer(nullptr, nullptr, zvoConfiguration::defaults(), zvoUpdateCoordinator::startCarList(QString()),
                           new onlineupdate);
    // No callback is set in this test, so this only moves the slider; the label gets its text from
    // the direct call of applyTestSlider below.
    after->findChild<QSlider *>(QStringLiteral("Slider_TestRPM"))->setValue(1000);
    QCoreApplication::installTranslator(&english);
    // With the translator the unit is "rpm"; without one it is "u/min", as in
    // testSliderThroughTheLayer.
    zvoProfilePage::applyTestSlider(after, 1, 1000, &layer);
    QCoreApplication::removeTranslator(&english);
    QCOMPARE(after->findChild<QLabel *>(QStringLiteral("SliderValue"))->text(), QStringLiteral("1000 rpm"));
}

ZVO_ISOLATED_TEST_MAIN(TestProfilePage, )
#include "tst_profilepage.moc"
