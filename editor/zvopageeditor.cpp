/*
 * Gives one page of plots and check boxes an undo history over a profile document that it shares
 * with other views. Edits from the plots, the point tables, the toolbar, the clipboard and a
 * comparison become commands on the undo stack, and a command writes the document through
 * commitProfile() or commitMap(). The document's change signal comes back to followDocument(),
 * which compares it with m_recorded, the last state the history knows, and makes a step of
 * whatever differs. So m_recorded has to be updated before the document is written. The editor is
 * made by attach(), and edits are recorded once setDocument() has given it a document.
 */
#include "zvopageeditor.h"

#include "zvoprofiledocument.h"
#include "zvomapbinding.h"
#include "zvomaprules.h"
#include "zvowrappingrow.h"

#include "qinteractiveplot.h"
#include "zvopointselection.h"
#include "zvopointtablemodel.h"
#include "zvoprofilefile.h"
#include "zvoprofilepage.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QScrollArea>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUndoCommand>
#include <QUndoStack>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

using Interactive::QInteractivePlot;

namespace {

// Looks the text up at the time of the call, so the result is in the language loaded then. The
// callers wrap their literals in QT_TRANSLATE_NOOP because the translation tools cannot collect a
// string from a variable such as source.
QString tx(const char *source)
{
    return QCoreApplication::translate("zvoEditing", source);
}

// Option titles are written for check boxes, where & marks the shortcut letter. In a history step
// or a line of the comparison the mark would show as a character, so "&Name" becomes "Name".
QString plainText(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// The constructor sets this object name and of() searches for it, which is how a page's editor is
// found again without a registry.
const char *const kEditorName = "PageEditor";
// Width of the point table and difference list beside a plot.
const int kPanelWidth = 240;
// The panel's buttons look like the window's push buttons; pressed in while comparing.
const char *const kPanelStyle =
    "QScrollArea#PointPanel, QWidget#PointPanelContents { background: transparent; }"
    "QToolButton { color: #d1d1d1; border: 1px solid #484848; border-radius: 6px; padding: 3px 4px;"
    " background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #3a3a3a, stop: 0.5 #2b2b2b,"
    " stop: 1 #202020); }"
    "QToolButton:hover { border-color: #6a80bc; }"
    "QDoubleSpinBox { color: #f0f0f0; background-color: #202020; border: 1px solid #484848; border-radius: 4px;"
    " padding: 2px 4px; selection-background-color: #6a80bc; }"
    "QToolButton:checked { color: #ffffff; border-color: #6a80bc; background-color: qlineargradient(x1: 0,"
    " y1: 0, x2: 0, y2: 1, stop: 0 rgba(29, 48, 87, 255), stop: 1 rgba(106, 128, 189, 255)); }";

} // namespace

// A step of a page's history: it changes the page's document only (the
// plots, tables and check boxes follow the document). The first redo()
// comes from QUndoStack::push, mostly after the change is in the document
// already (a drag's moves went there as they happened): writing the same
// again changes nothing.
class zvoPageCommand : public QUndoCommand
{
public:
    zvoPageCommand(zvoPageEditor *editor, const QString &text)
        : QUndoCommand(text)
        , m_editor(editor)
    {
    }

    // The step's text in the language loaded now.
    virtual QString describe() const = 0;

    void undo() override
    {
        // The state before the step is written first, then done() refreshes the editor, whether or
        // not the write changed anything in the document.
        apply(false);
        done();
    }
    void redo() override
    {
        apply(true);
        done();
    }

protected:
    // Writes the state after the step when forward is true and the state before it when false.
    // Subclasses go through commitProfile() or commitMap() for this: a direct write to the
    // document would look like a foreign change to followDocument() and add another step.
    virtual void apply(bool forward) = 0;
    zvoPageEditor *editor() const { return m_editor; }
    void commitProfile(const zvoProfile &profile) const
    {
        if (m_editor)
            m_editor->commitProfile(profile);
    }
    void commitMap(int type, const QMap<double, double> &map) const
    {
        if (m_editor)
            m_editor->commitMap(type, map);
    }

private:
    void done()
    {
        if (m_editor)
            m_editor->refreshState();
    }

    // Becomes null when the editor is destroyed, and the three places that use it here test it
    // first, so a command that outlives its editor does nothing.
    QPointer<zvoPageEditor> m_editor;
};

namespace {

// A finished edit of one map. Both complete maps are kept, so undo has no need to work the edit
// backwards. Only this map is written; the other maps and the switches keep what the document
// holds at that moment.
class CurveCommand : public zvoPageCommand
{
public:
    CurveCommand(zvoPageEditor *editor, int mapType, const QMap<double, double> &before,
                 const QMap<double, double> &after)
        : zvoPageCommand(editor, QString())
        , m_mapType(mapType)
        , m_before(before)
        , m_after(after)
    {
        // The text is set here and not in the base constructor, because a virtual call made there
        // would not reach this class and m_mapType would not be set yet.
        setText(describe());
    }

    QString describe() const override
    {
        return tx(QT_TRANSLATE_NOOP("zvoEditing", "Edit %1")).arg(zvoProfilePage::mapTitle(m_mapType));
    }

protected:
    void apply(bool forward) override { commitMap(m_mapType, forward ? m_after : m_before); }

private:
    int m_mapType;
    QMap<double, double> m_before;
    QMap<double, double> m_after;
};

// A click on one switch. Only the bit and its new state are kept, so undo and redo leave the other
// bits as the document has them. Undo sets the opposite state, which is the one before the click,
// since a click turns the box over.
class OptionCommand : public zvoPageCommand
{
public:
    OptionCommand(zvoPageEditor *editor, quint8 bit, bool checked)
        : zvoPageCommand(editor, QString())
        , m_bit(bit)
        , m_checked(checked)
    {
        setText(describe());
    }

    QString describe() const override
    {
        return tx(QT_TRANSLATE_NOOP("zvoEditing", "Switch %1")).arg(plainText(zvoProfilePage::optionTitle(m_bit)));
    }

protected:
    void apply(bool forward) override
    {
        zvoProfileDocument *d = editor() ? editor()->document() : nullptr;
        if (!d)
            return;
        zvoProfile p = d->profile();
        const bool on = forward ? m_checked : !m_checked;
        // With bit 0x04 switched on over 0x03, redo gives 0x03 | 0x04 = 0x07 and undo gives 0x07 &
        // ~0x04 = 0x03. The cast is needed because the bit operators work in int.
        p.optionBits = on ? quint8(p.optionBits | m_bit) : quint8(p.optionBits & ~m_bit);
        commitProfile(p);
    }

private:
    quint8 m_bit;
    bool m_checked;
};

// A change that may touch several maps and the switches at once, kept as two whole profiles. The
// paste flag only chooses the step's name.
class ReplaceCommand : public zvoPageCommand
{
public:
    ReplaceCommand(zvoPageEditor *editor, const zvoProfile &before, const zvoProfile &after, bool paste = false)
        : zvoPageCommand(editor, QString())
        , m_before(before)
        , m_after(after)
        , m_paste(paste)
    {
        setText(describe());
    }

    QString describe() const override
    {
        return m_paste ? tx(QT_TRANSLATE_NOOP("zvoEditing", "Paste profile"))
                       : tx(QT_TRANSLATE_NOOP("zvoEditing", "Load profile"));
    }

protected:
    void apply(bool forward) override { commitProfile(forward ? m_after : m_before); }

private:
    zvoProfile m_before;
    zvoProfile m_after;
    bool m_paste;
};

// An operation on many points of one map: the map before and after, and
// the selection before and after, which undo and redo give back too.
class PointsCommand : public zvoPageCommand
{
public:
    PointsCommand(zvoPageEditor *editor, int mapType, zvoPointSelection *selection,
                  const QMap<double, double> &before, const QMap<double, double> &after,
                  const QVector<int> &selectionBefore, const QVector<int> &selectionAfter)
        : zvoPageCommand(editor, QString())
        , m_selection(selection)
        , m_mapType(mapType)
        , m_before(before)
        , m_after(after)
        , m_selectionBefore(selectionBefore)
        , m_selectionAfter(selectionAfter)
    {
        setText(describe());
    }

    QString describe() const override
    {
        return tx(QT_TRANSLATE_NOOP("zvoEditing", "Edit %1")).arg(zvoProfilePage::mapTitle(m_mapType));
    }

protected:
    void apply(bool forward) override
    {
        // The map goes first: the selection's indices count the points of the map, so they fit
        // only once the map they belong to is in the document.
        commitMap(m_mapType, forward ? m_after : m_before);
        if (m_selection)
            m_selection->select(forward ? m_selectionAfter : m_selectionBefore);
    }

private:
    QPointer<zvoPointSelection> m_selection;
    int m_mapType;
    QMap<double, double> m_before;
    QMap<double, double> m_after;
    QVector<int> m_selectionBefore;
    QVector<int> m_selectionAfter;
};

// The clipboard format shared by profileMimeData() and pasteProfile(); copying and pasting find
// each other by this name alone.
const char kProfileMime[] = "application/x-zvotonwerk-profile";

// One difference of a comparison taken into the page: a whole map, or the
// option switches that differed.
class ApplyCommand : public ReplaceCommand
{
public:
    // Type 0 stands for the option switches and other values for a map, the same numbering that
    // fillDifferenceList() stores in its items. The type serves for the name only, while undo and
    // redo write the whole profiles kept by ReplaceCommand.
    ApplyCommand(zvoPageEditor *editor, int mapType, const zvoProfile &before, const zvoProfile &after)
        : ReplaceCommand(editor, before, after)
        , m_mapType(mapType)
    {
        // The base constructor has already set a text of its own, since its call of describe()
        // could not reach the override below. This call replaces it.
        setText(describe());
    }

    QString describe() const override
    {
        return m_mapType ? tx(QT_TRANSLATE_NOOP("zvoEditing", "Apply %1")).arg(zvoProfilePage::mapTitle(m_mapType))
                         : tx(QT_TRANSLATE_NOOP("zvoEditing", "Apply switches"));
    }

private:
    int m_mapType;
};

} // namespace

// The page becomes the parent, so the editor is destroyed with it. The loaded profile serves as
// the module's state for comparisons until setDocument() or setModuleProfile() brings another.
zvoPageEditor::zvoPageEditor(QWidget *page, const QString &title, const zvoProfile &loaded)
    : QObject(page)
    , m_title(title)
    , m_module(loaded)
{
    setObjectName(QLatin1String(kEditorName));
    m_stack = new QUndoStack(this);
    m_stack->setObjectName(QStringLiteral("UndoStack"));
    // A push, an undo and a redo all move the index, so the modified flag and a running comparison
    // are refreshed after each of them.
    connect(m_stack, &QUndoStack::indexChanged, this, [this] { refreshState(); });
}

// Returns the page's one editor and makes it at the first call. A later call for the same page
// returns the existing editor and ignores the title, profile, views and capabilities passed with
// it.
zvoPageEditor *zvoPageEditor::attach(QWidget *page, const QString &title, const zvoProfile &loaded, const Views &views,
                                     const ProfileCapabilities &caps)
{
    if (!page)
        return nullptr;
    if (zvoPageEditor *existing = of(page))
        return existing;
    auto *editor = new zvoPageEditor(page, title, loaded);
    editor->watchPage(views, caps);
    return editor;
}

// Searches direct children only, so an editor that belongs to a page nested inside this one is not
// taken for this page's own.
zvoPageEditor *zvoPageEditor::of(const QWidget *page)
{
    return page ? page->findChild<zvoPageEditor *>(QLatin1String(kEditorName), Qt::FindDirectChildrenOnly)
                : nullptr;
}

QWidget *zvoPageEditor::page() const
{
    return qobject_cast<QWidget *>(parent());
}

zvoMapBinding *zvoPageEditor::mapOf(const QInteractivePlot *plot) const
{
    // The test of plot matters for a binding whose plot is null: without it, a call with a null
    // plot would match that binding.
    for (zvoMapBinding *map : m_maps)
        if (plot && map->plot() == plot)
            return map;
    return nullptr;
}

QList<QInteractivePlot *> zvoPageEditor::plots() const
{
    QList<QInteractivePlot *> plots;
    for (zvoMapBinding *map : m_maps)
        if (map->plot())
            plots << map->plot();
    return plots;
}

// Beside a plot: the comparison switches, its point table and, while
// comparing, the differences. Made when the plot is first shown (or its
// table is asked for), so that building a page stays as quick as before.
QWidget *zvoPageEditor::ensurePanel(QInteractivePlot *plot)
{
    if (!plot)
        return nullptr;
    // The side panel itself records that the work is done, so a plot shown again, or a table asked
    // for before the first show, gets the same panel.
    if (QWidget *existing = plot->sidePanel())
        return existing;

    // The panel scrolls up and down when the plot is lower than its controls
    // need: nothing is squeezed onto anything else.
    auto *panel = new QScrollArea;
    panel->setObjectName(QStringLiteral("PointPanel"));
    panel->setStyleSheet(QLatin1String(kPanelStyle));
    panel->setFrameShape(QFrame::NoFrame);
    panel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panel->setWidgetResizable(true);
    auto *contents = new QWidget;
    contents->setObjectName(QStringLiteral("PointPanelContents"));
    auto *column = new QVBoxLayout(contents);
    column->setContentsMargins(4, 4, 4, 4);
    // The comparison switches, the same on every panel of the page.
    auto *compareRow = new zvoWrappingRow;
    auto *compare = new QToolButton;
    compare->setObjectName(QStringLiteral("CompareModule"));
    compare->setCheckable(true);
    auto *compareFile = new QToolButton;
    compareFile->setObjectName(QStringLiteral("CompareFile"));
    for (QToolButton *button : { compare, compareFile }) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        compareRow->addWidget(button);
    }
    column->addLayout(compareRow);
    auto *operations = new QWidget;
    operations->setObjectName(QStringLiteral("PointOperations"));
    column->addWidget(operations);
    // Only a change by the user should get here. Code that sets the button blocks its signals,
    // because this handler always starts a comparison with the module and would replace one with a
    // file.
    connect(compare, &QToolButton::toggled, this, [this](bool on) {
        if (on)
            compareWithModule(true);
        else
            compareOff();
    });
    connect(compareFile, &QToolButton::clicked, this, &zvoPageEditor::compareFileRequested);
    auto *table = new QTableView;
    table->setObjectName(QStringLiteral("PointTable"));
    // A view does not own its model, so the plot is given as the model's parent and takes care of
    // deleting it.
    table->setModel(new zvoPointTableModel(mapOf(plot), plot));
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setContextMenuPolicy(Qt::ActionsContextMenu);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // Lets eventFilter() handle Insert and Delete while the table has the keyboard.
    table->installEventFilter(this);
    // Has to follow setModel(), which creates the selection model that this connects to.
    linkTableSelection(table, plot);
    addOperationBar(contents, plot);
    // at least a few rows of points show, however low the plot
    table->setMinimumHeight(table->horizontalHeader()->sizeHint().height()
                            + 3 * table->verticalHeader()->defaultSectionSize() + 2 * table->frameWidth());
    column->addWidget(table, 2);
    auto *differences = new QListWidget;
    differences->setObjectName(QStringLiteral("CompareList"));
    differences->setWordWrap(true);
    // room for a few lines of the comparison; the panel scrolls for more
    differences->setMinimumHeight(4 * differences->fontMetrics().lineSpacing() + 2 * differences->frameWidth());
    differences->hide();
    column->addWidget(differences, 1);
    auto *apply = new QToolButton;
    apply->setObjectName(QStringLiteral("CompareApply"));
    apply->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    apply->hide();
    column->addWidget(apply);
    // Shared by the button and by activating a line. The item's user data tells what the line
    // stands for: -1 for a line that cannot be applied, 0 for the switches, otherwise a map type.
    // With no current line the result is -1 too.
    const auto applySelected = [this, differences] {
        const QListWidgetItem *item = differences->currentItem();
        const int type = item ? item->data(Qt::UserRole).toInt() : -1;
        if (type >= 0)
            applyDifference(type);
    };
    connect(apply, &QToolButton::clicked, this, applySelected);
    connect(differences, &QListWidget::itemActivated, this, applySelected);
    connect(differences, &QListWidget::currentItemChanged, this,
            [this, differences] { showApplyState(differences); });
    panel->setWidget(contents);
    plot->setSidePanel(panel, kPanelWidth);
    // The controls were built without texts. Taking them from the same method that a language
    // change uses keeps the wording in one place.
    retranslatePanel(panel);

    // The state of the comparison as it is.
    const QSignalBlocker quiet(compare);
    // The button's signals are blocked here, since its handler would turn a comparison with a file
    // into one with the module just because a new panel was built.
    compare->setChecked(m_compare != CompareOff);
    differences->setVisible(m_compare != CompareOff);
    // m_difference needs no new calculation: refreshState() keeps it current while a comparison
    // runs, also for plots that have no panel yet.
    fillDifferenceList(differences);
    return panel;
}

// Finds the controls by object name, so a control renamed in ensurePanel() or addOperationBar()
// has to be renamed here as well, or it stays without text. It can be run as often as wanted,
// since it only sets texts and tool tips.
void zvoPageEditor::retranslatePanel(QWidget *panel)
{
    for (QToolButton *compare : panel->findChildren<QToolButton *>(QStringLiteral("CompareModule"))) {
        compare->setText(tx(QT_TRANSLATE_NOOP("zvoEditing", "&Compare")));
        compare->setToolTip(tx(QT_TRANSLATE_NOOP(
            "zvoEditing", "Shows the profile stored in the module as a thin curve on every map and lists the "
                          "differences.")));
    }
    for (QToolButton *compareFile : panel->findChildren<QToolButton *>(QStringLiteral("CompareFile"))) {
        compareFile->setText(tx(QT_TRANSLATE_NOOP("zvoEditing", "With &file…")));
        compareFile->setToolTip(tx(QT_TRANSLATE_NOOP("zvoEditing", "Compares the page with a profile file.")));
    }
    for (QTableView *table : panel->findChildren<QTableView *>(QStringLiteral("PointTable")))
        table->setToolTip(tx(QT_TRANSLATE_NOOP(
            "zvoEditing", "The points of this map: type a value to change it, Insert adds a point after the "
                          "selected one, Delete removes it.")));
    struct Text {
        const char *name;
        const char *text;
        const char *tip;
    };
    // Holds the untranslated source texts. The table is built once, while tx() runs at every call,
    // so a later language change still takes effect.
    static const Text texts[] = {
        { "OpSetY", QT_TRANSLATE_NOOP("zvoEditing", "Set y"),
          QT_TRANSLATE_NOOP("zvoEditing", "Sets y of the selected points to the value.") },
        { "OpAddY", QT_TRANSLATE_NOOP("zvoEditing", "Add"),
          QT_TRANSLATE_NOOP("zvoEditing", "Adds the value to y of the selected points (a negative value "
                                          "subtracts).") },
        { "OpScaleY", QT_TRANSLATE_NOOP("zvoEditing", "× %"),
          QT_TRANSLATE_NOOP("zvoEditing", "Multiplies y of the selected points by the value in percent.") },
        { "OpSmooth", QT_TRANSLATE_NOOP("zvoEditing", "Smooth"),
          QT_TRANSLATE_NOOP("zvoEditing", "Each selected point between the first and the last selected one "
                                          "takes the average of itself and its two neighbours.") },
        { "OpInterpolate", QT_TRANSLATE_NOOP("zvoEditing", "Interpolate"),
          QT_TRANSLATE_NOOP("zvoEditing", "Puts the selected points on the straight line between the first "
                                          "and the last selected point.") },
        { "OpDelete", QT_TRANSLATE_NOOP("zvoEditing", "Delete"),
          QT_TRANSLATE_NOOP("zvoEditing", "Removes the selected points (the first and the last point of the "
                                          "map stay).") },
        { "OpCopy", QT_TRANSLATE_NOOP("zvoEditing", "Copy"),
          QT_TRANSLATE_NOOP("zvoEditing", "Copies the selected points (all of them when none is selected) as "
                                          "lines \"x<Tab>y\" (Ctrl+C).") },
        { "OpPaste", QT_TRANSLATE_NOOP("zvoEditing", "Paste"),
          QT_TRANSLATE_NOOP("zvoEditing", "Pastes lines \"x<Tab>y\" from the clipboard: they replace the "
                                          "points between their first and last x (Ctrl+V).") },
        { "OpProfile", QT_TRANSLATE_NOOP("zvoEditing", "Profile"),
          QT_TRANSLATE_NOOP("zvoEditing", "Copies the whole profile, or pastes one onto this page.") },
    };
    for (const Text &t : texts) {
        for (QToolButton *b : panel->findChildren<QToolButton *>(QLatin1String(t.name))) {
            b->setText(tx(t.text));
            b->setToolTip(tx(t.tip));
        }
    }
    for (QDoubleSpinBox *value : panel->findChildren<QDoubleSpinBox *>(QStringLiteral("OpValue")))
        value->setToolTip(tx(QT_TRANSLATE_NOOP("zvoEditing", "The value for \"Set y\", \"Add\" and \"× %\".")));
    for (QAction *a : panel->findChildren<QAction *>(QStringLiteral("CopyProfile")))
        a->setText(tx(QT_TRANSLATE_NOOP("zvoEditing", "Copy profile")));
    for (QAction *a : panel->findChildren<QAction *>(QStringLiteral("PasteProfile")))
        a->setText(tx(QT_TRANSLATE_NOOP("zvoEditing", "Paste profile")));
    // The table's context menu: the toolbar's operations by name.
    for (QTableView *table : panel->findChildren<QTableView *>(QStringLiteral("PointTable")))
        for (QAction *a : table->actions())
            for (const Text &t : texts)
                if (a->objectName() == QLatin1String(t.name))
                    a->setText(tx(t.text));
}

// The language changed: the page, its panels, the list of differences and
// the names of the history's steps in the new one. The page's data stays.
void zvoPageEditor::retranslate()
{
    QWidget *p = page();
    if (!p)
        return;
    zvoProfilePage::retranslatePage(p);
    for (QWidget *panel : p->findChildren<QWidget *>(QStringLiteral("PointPanel")))
        retranslatePanel(panel);
    // The stack hands out its commands as const, hence the cast. The text was fixed when the step
    // was made, so describe() is asked again in the new language; a command of another class would
    // be passed over.
    for (int i = 0; i < m_stack->count(); ++i)
        if (auto *step = dynamic_cast<zvoPageCommand *>(const_cast<QUndoCommand *>(m_stack->command(i))))
            step->setText(step->describe());
    for (QListWidget *list : differenceLists())
        fillDifferenceList(list);
}

bool zvoPageEditor::event(QEvent *event)
{
    // A widget passes this event on to its children, so the editor hears of it as a child of the
    // page and needs no connection for it.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    return QObject::event(event);
}

// Builds the panel when it is missing, so the table can be had before the plot was ever shown.
// Null comes back only for a null plot or a panel without such a table.
QTableView *zvoPageEditor::pointTable(QInteractivePlot *plot)
{
    QWidget *panel = ensurePanel(plot);
    return panel ? panel->findChild<QTableView *>(QStringLiteral("PointTable")) : nullptr;
}

QList<QListWidget *> zvoPageEditor::differenceLists() const
{
    return page() ? page()->findChildren<QListWidget *>(QStringLiteral("CompareList")) : QList<QListWidget *>();
}

// Sets the page's scope and connects the plots and boxes. It runs once, from attach(), because a
// second run would bind the same plots again and record each edit twice.
void zvoPageEditor::watchPage(const Views &views, const ProfileCapabilities &caps)
{
    // What of a profile counts on this page: the maps and switches the
    // module offers, from the map rules and the capabilities (the page
    // shows exactly these).
    for (int type = zvoMapTypeFirst; type <= zvoMapTypeLast; ++type)
        if (zvoMapRulesOf(type).offeredBy(caps))
            m_scopeMaps |= 1u << type;
    // The mask drops bits that the document does not know as options, so they take no part in
    // comparing, recording or pasting.
    m_scopeOptions = caps.optionBoxes() & zvoProfileDocument::kAllOptions;
    for (const auto &view : views.plots) {
        QInteractivePlot *plot = view.second;
        const int type = view.first;
        // The type is used as a bit number and as an index into a profile's maps, so a view
        // outside the range gets no binding.
        if (!plot || type < zvoMapTypeFirst || type > zvoMapTypeLast)
            continue;
        auto *map = new zvoMapBinding(plot, type, zvoPointRulesOf(type, caps), this);
        m_maps.append(map);
        // A finished edit on the plot or in its table is one step; its
        // changes are in the document already.
        connect(map, &zvoMapBinding::edited, this,
                [this](int mapType, const QMap<double, double> &before, const QMap<double, double> &after) {
                    m_stack->push(new CurveCommand(this, mapType, before, after));
                });
        // One selection per plot, shared by the plot, its table and the operations. It belongs to
        // the editor and so outlives the plot, if the plot goes first.
        auto *selection = new zvoPointSelection(this);
        selection->setObjectName(QStringLiteral("Selection_") + plot->objectName());
        plot->setSelectionModel(selection);
        m_selections.insert(plot, selection);
        // The plot's address is only a key here. Dropping the entry when the plot goes keeps a
        // later object at the same address from finding an old selection.
        connect(plot, &QObject::destroyed, this, [this, plot] { m_selections.remove(plot); });
        // Requests made on the plot take the same way as the toolbar's buttons, so both end as the
        // same kind of history step and give the same status message.
        connect(plot->edits(), &Interactive::PlotEdits::operationRequested, this,
                [this, plot](const zvoPointOperation &op) { applyOperation(plot, op); });
        connect(plot->edits(), &Interactive::PlotEdits::copyRequested, this, [this, plot] { copyPoints(plot); });
        connect(plot->edits(), &Interactive::PlotEdits::pasteRequested, this,
                [this, plot] { pasteFromClipboard(plot); });
        // The first Show event of the plot is what makes eventFilter() build the side panel.
        plot->installEventFilter(this);
    }
    // A click on a box asks for its switch; the box shows the document
    // (setChecked from followDocument is no click).
    for (const auto &view : views.boxes) {
        QCheckBox *box = view.second;
        const quint8 bit = view.first;
        if (!box || !bit)
            continue;
        m_boxes.append(qMakePair(bit, QPointer<QCheckBox>(box)));
        connect(box, &QCheckBox::clicked, this, [this, bit](bool checked) {
            if (m_document)
                m_stack->push(new OptionCommand(this, bit, checked));
        });
    }
}

bool zvoPageEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        if (auto *plot = qobject_cast<QInteractivePlot *>(watched))
            ensurePanel(plot);
    }
    auto *table = qobject_cast<QTableView *>(watched);
    // Keys of the table itself, not of a cell being edited.
    const QWidget *focus = QApplication::focusWidget();
    // The editor of a cell is a child of the table's viewport, so a focus widget inside the
    // viewport means that a value is being typed. Insert and Delete then belong to the text, not
    // to the points.
    const bool editing = table && focus && table->viewport()->isAncestorOf(focus);
    if (table && !editing && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *model = qobject_cast<zvoPointTableModel *>(table->model());
        const QModelIndex at = table->currentIndex();
        if (model && at.isValid() && key->modifiers() == Qt::NoModifier) {
            if (key->key() == Qt::Key_Insert) {
                // A negative row means that no point was added. The key counts as handled either
                // way, so it does not reach the table's own key handling and start editing a cell.
                const int row = model->insertAfter(at.row());
                if (row >= 0)
                    table->setCurrentIndex(model->index(row, at.column()));
                return true;
            }
            QInteractivePlot *plot = model->map() ? model->map()->plot() : nullptr;
            zvoPointSelection *selection = m_selections.value(plot);
            // Several selected points go as one operation and make one step, which also brings
            // their selection back on undo. With one or none selected, the branch below removes
            // the point of the current row.
            if (key->key() == Qt::Key_Delete && selection && selection->count() > 1) {
                applyOperation(plot, zvoPointOperation::remove());
                // Puts the keyboard back on a row that exists: with the current row 7 and 5 rows
                // left, min(7, 4) gives row 4. NoUpdate moves the current cell only and leaves the
                // selection the operation has just set.
                if (model->rowCount() > 0)
                    table->selectionModel()->setCurrentIndex(
                        model->index(qMin(at.row(), model->rowCount() - 1), at.column()),
                        QItemSelectionModel::NoUpdate);
                return true;
            }
            if (key->key() == Qt::Key_Delete) {
                // When the model refuses the removal, the current cell stays where it is, but the
                // key is still taken as handled.
                if (model->removePoint(at.row()))
                    table->setCurrentIndex(model->index(qMin(at.row(), model->rowCount() - 1), at.column()));
                return true;
            }
        }
    }
    // The Show event is only observed, so it still reaches the plot, as do the keys not handled
    // above.
    return QObject::eventFilter(watched, event);
}

// Makes a step from the recorded state to the given profile. The comparison covers only the maps
// and switches of this page, so a difference elsewhere records nothing.
void zvoPageEditor::replaceContents(const zvoProfile &profile)
{
    if (!m_document)
        return;
    // A read or an import changed the document first and became a step of
    // the history then: nothing is left to record.
    if (!zvoCompareProfiles(m_recorded, profile, shownMaps(), shownOptions()).isEmpty())
        m_stack->push(new ReplaceCommand(this, m_recorded, profile));
}

// A comparison with a file does not depend on the module, so it is left alone. When none is
// running, the profile is just kept for the next one.
void zvoPageEditor::setModuleProfile(const zvoProfile &profile)
{
    m_module = profile;
    if (m_compare == CompareModule)
        updateComparison();
}

quint32 zvoPageEditor::shownMaps() const
{
    return m_scopeMaps;
}

quint8 zvoPageEditor::shownOptions() const
{
    return m_scopeOptions;
}

void zvoPageEditor::setDocument(zvoProfileDocument *document)
{
    // Setting the same document again must not connect its signals a second time, or every change
    // would be handled twice.
    if (m_document == document)
        return;
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    // The plots show the document's maps; the bindings hear of its changes
    // before the editor does.
    for (zvoMapBinding *map : m_maps)
        map->setDocument(document);
    if (document) {
        // The history starts from what the document holds now, so showing a document is not itself
        // a step that could be undone.
        m_recorded = scoped(document->profile());
        showOptions();
        connect(document, &zvoProfileDocument::profileChanged, this, &zvoPageEditor::followDocument);
        // What the document knows of the module is taken over from the profile given to the
        // constructor. If nothing is known, the earlier one stays.
        if (document->holding() == zvoProfileDocument::HeldKnown)
            m_module = document->held();
        connect(document, &zvoProfileDocument::heldChanged, this, [this] {
            if (m_document->holding() == zvoProfileDocument::HeldKnown)
                setModuleProfile(m_document->held());
            refreshState();
        });
        connect(document, &zvoProfileDocument::modifiedChanged, this, [this](bool modified) {
            // refreshState() may have passed the same change on already. Comparing with m_modified
            // lets each change out once, whichever of the two comes first.
            if (modified == m_modified)
                return;
            m_modified = modified;
            emit modifiedChanged(modified);
        });
    } else {
        m_recorded = zvoProfile();
    }
    refreshState();
}

// Reduces a profile to the maps and switches this page shows; the rest stays at its defaults. Both
// sides of a comparison with m_recorded go through here, so a change outside the page does not
// count as one. A map's bit is its type number: type 3 is tested with 1u << 3 = 8.
zvoProfile zvoPageEditor::scoped(const zvoProfile &profile) const
{
    const quint32 maps = shownMaps();
    zvoProfile p;
    for (int type = zvoMapTypeFirst; type <= zvoMapTypeLast; ++type)
        if (maps & (1u << type))
            p.maps[type] = profile.maps[type];
    p.optionBits = profile.optionBits & shownOptions();
    return p;
}

zvoProfile zvoPageEditor::profile() const
{
    return m_document ? scoped(m_document->profile()) : zvoProfile();
}

void zvoPageEditor::commitProfile(const zvoProfile &profile)
{
    if (!m_document)
        return;
    // The history knows this change: followDocument records nothing for it.
    m_recorded = scoped(profile);
    // The signal this write raises runs followDocument(), which must find m_recorded already up to
    // date. In the other order it would see a difference and push a second step while the first is
    // still being carried out.
    m_document->setProfile(profile);
}

void zvoPageEditor::commitMap(int type, const QMap<double, double> &map)
{
    if (!m_document)
        return;
    // Starts from the document's present profile, so only the one map changes. The type is used as
    // an index unchecked and has to be in the range of map types.
    zvoProfile p = m_document->profile();
    p.maps[type] = map;
    commitProfile(p);
}

void zvoPageEditor::showOptions()
{
    // Without a document the boxes are cleared. A box is checked when its bit is set: with bits
    // 0x05 the box for 0x04 is on and the box for 0x02 is off.
    const quint8 bits = m_document ? m_document->profile().optionBits : 0;
    for (const auto &box : m_boxes)
        if (box.second)
            box.second->setChecked(bits & box.first);
}

// The document changed: the check boxes show it (the plots and tables
// follow their maps). A change the history does not know yet (a read, an
// import, a restored backup, a profile sent from a file page) becomes a
// step of it; the moves of a drag not finished yet belong to the drag's
// step, made at its release.
void zvoPageEditor::followDocument()
{
    showOptions();
    const zvoProfile now = scoped(m_document->profile());
    // While a map is being dragged its present points count as known, so the moves in between make
    // no steps. The binding reports the map before and after once the edit is finished, and that
    // becomes the single step.
    for (const zvoMapBinding *map : m_maps)
        if (map->isEditing())
            m_recorded.maps[map->mapType()] = now.maps[map->mapType()];
    if (now != m_recorded) {
        const zvoProfile before = m_recorded;
        // Recorded before the push, because push() calls redo() at once and that writes the
        // document again. A change signal from that write then finds nothing new, and the
        // recursion ends here.
        m_recorded = now;
        m_stack->push(new ReplaceCommand(this, before, now));
    }
    refreshState();
}

// Brings the modified flag and a running comparison up to date with the document. It writes no
// profile, so it may be called after any change, and repeating it does no harm.
void zvoPageEditor::refreshState()
{
    const quint32 maps = shownMaps();
    const quint8 options = shownOptions();
    const zvoProfile now = profile();
    bool modified = false;
    if (m_document) {
        // The scope has to be set before isModified() is asked. Setting it may already raise
        // modifiedChanged and run the handler from setDocument(); the comparison of flags further
        // down then finds them equal and emits nothing twice.
        m_document->setScope(maps, options);
        modified = m_document->isModified();
    }
    // The comparison is worked out anew at every refresh, so a line disappears from the lists as
    // soon as an edit makes that map equal to the other side.
    if (m_compare != CompareOff) {
        m_difference = zvoCompareProfiles(now, m_compare == CompareModule ? m_module : m_compareProfile, maps, options);
        for (QListWidget *list : differenceLists())
            fillDifferenceList(list);
    }
    if (modified != m_modified) {
        m_modified = modified;
        emit modifiedChanged(modified);
    }
}

// The first line is a header and the differences follow it. fillDifferenceList() matches its items
// to these lines by position, so a line added here has to be matched there too.
QStringList zvoPageEditor::differenceLines() const
{
    if (m_compare == CompareOff)
        return QStringList();
    QStringList lines;
    lines << (m_compare == CompareModule
                  ? tx(QT_TRANSLATE_NOOP("zvoEditing", "Compared with the profile stored in the module:"))
                  : tx(QT_TRANSLATE_NOOP("zvoEditing", "Compared with %1:")).arg(m_compareName));
    lines << zvoDifferenceLines(m_difference, &zvoProfilePage::mapTitle,
                                [](quint8 bit) { return plainText(zvoProfilePage::optionTitle(bit)); });
    return lines;
}

void zvoPageEditor::compareWithModule(bool on)
{
    if (!on) {
        compareOff();
        return;
    }
    m_compare = CompareModule;
    m_compareName.clear();
    updateComparison();
}

// Reads into a local profile first: when the file cannot be used, a comparison already running
// stays as it was. Only the file's name is kept, for the header of the list; the profile is a
// copy, so later changes to the file do not show.
bool zvoPageEditor::compareWithFile(const QString &path, QString *error)
{
    zvoProfile profile;
    const zvoProfileFileStatus s = zvoReadProfileFile(path, &profile);
    if (!s.ok()) {
        if (error)
            *error = s.isFileSystemError()
                         ? QCoreApplication::translate("zvoRemoteMessage", "Fehler beim lesen von %1:\n%2.")
                               .arg(path, s.errorString)
                         : QCoreApplication::translate("zvoRemoteMessage", "Fehlerhafte oder inkompatible Datei!");
        return false;
    }
    m_compareProfile = profile;
    m_compareName = QFileInfo(path).fileName();
    m_compare = CompareFile;
    updateComparison();
    return true;
}

void zvoPageEditor::compareOff()
{
    m_compare = CompareOff;
    // Cleared here because refreshState() leaves the difference alone while nothing is compared,
    // and old entries would stay behind.
    m_difference = zvoProfileDifference();
    updateComparison();
}

// Brings the plots and panels in line after the kind of comparison or its other side changed. The
// reference curves are set here only, whereas the list of differences follows every edit through
// refreshState().
void zvoPageEditor::updateComparison()
{
    QWidget *p = page();
    if (!p)
        return;
    // With the comparison off this refers to the file's profile, which is then not used: the plots
    // get an empty map, and that removes the thin curve.
    const zvoProfile &other = m_compare == CompareModule ? m_module : m_compareProfile;
    for (const zvoMapBinding *map : m_maps)
        if (map->plot())
            map->plot()->setReferencePoints(m_compare == CompareOff ? QMap<double, double>()
                                                                    : other.maps[map->mapType()]);
    // The button is pressed in for a comparison with a file as well, so releasing it ends either
    // kind.
    for (QToolButton *button : p->findChildren<QToolButton *>(QStringLiteral("CompareModule"))) {
        const QSignalBlocker quiet(button);
        button->setChecked(m_compare != CompareOff);
    }
    for (QListWidget *list : differenceLists()) {
        list->setVisible(m_compare != CompareOff);
        // refreshState() fills the lists only while comparing, so they have to be emptied here
        // when the comparison ends.
        if (m_compare == CompareOff)
            list->clear();
        showApplyState(list);
    }
    refreshState();
}

void zvoPageEditor::fillDifferenceList(QListWidget *list) const
{
    // The selected line is remembered by what it stands for and not by its row, because rows move
    // when a map above it becomes equal. If that difference is gone, no line is selected
    // afterwards.
    const int selected = list->currentItem() ? list->currentItem()->data(Qt::UserRole).toInt() : -1;
    // Clearing and filling would report a changed current item for steps in between. The Apply
    // button is therefore updated once, by the call at the end.
    const QSignalBlocker quiet(list);
    list->clear();
    const QStringList lines = differenceLines();
    // The header, one line per map that differs, then the switches.
    QVector<int> kinds{ -1 };
    for (const zvoMapDifference &m : m_difference.maps)
        kinds << m.type;
    if (m_difference.optionBitsDiffering)
        kinds << 0;
    for (int i = 0; i < lines.size(); ++i) {
        auto *item = new QListWidgetItem(lines.at(i), list);
        // With no difference, or for lines beyond the known kinds, the item gets -1 and cannot be
        // applied.
        const int kind = m_difference.isEmpty() || i >= kinds.size() ? -1 : kinds.at(i);
        item->setData(Qt::UserRole, kind);
        if (kind >= 0)
            item->setToolTip(tx(QT_TRANSLATE_NOOP("zvoEditing", "Double-click or \"Apply\" takes this into the page.")));
        if (kind >= 0 && kind == selected)
            list->setCurrentItem(item);
    }
    showApplyState(list);
}

void zvoPageEditor::showApplyState(QListWidget *list) const
{
    // The list and its Apply button share one parent, the contents of their panel, so this finds
    // the button of the same plot and not that of another.
    QWidget *panel = list->parentWidget();
    auto *apply = panel ? panel->findChild<QToolButton *>(QStringLiteral("CompareApply")) : nullptr;
    if (!apply)
        return;
    apply->setText(tx(QT_TRANSLATE_NOOP("zvoEditing", "&Apply")));
    apply->setToolTip(tx(QT_TRANSLATE_NOOP("zvoEditing", "Takes the difference selected into the page.")));
    apply->setVisible(m_compare != CompareOff);
    const QListWidgetItem *item = list->currentItem();
    apply->setEnabled(item && item->data(Qt::UserRole).toInt() >= 0);
}

// Takes one listed difference into the page as a step of the history; 0 means the switches. False
// means that nothing was changed. The push refreshes the comparison, so the applied line leaves
// the lists without further work.
bool zvoPageEditor::applyDifference(int mapType)
{
    if (m_compare == CompareOff)
        return false;
    if (!m_document)
        return false;
    const zvoProfile &other = m_compare == CompareModule ? m_module : m_compareProfile;
    const zvoProfile before = m_document->profile();
    zvoProfile after = before;
    if (mapType == 0) {
        const quint8 bits = m_difference.optionBitsDiffering;
        if (!bits)
            return false;
        // Only the differing bits are taken over. With 0101 here, 0110 on the other side and 0011
        // differing, 0100 stays, 0010 is added and the result is 0110.
        after.optionBits = quint8((before.optionBits & ~bits) | (other.optionBits & bits));
    } else {
        // Only a map that the current comparison lists is accepted. This also keeps a type that is
        // no map at all from being used as an index below.
        bool listed = false;
        for (const zvoMapDifference &m : m_difference.maps)
            listed = listed || m.type == mapType;
        if (!listed)
            return false;
        after.maps[mapType] = other.maps[mapType];
    }
    if (after == before)
        return false;
    m_stack->push(new ApplyCommand(this, mapType, before, after));
    return true;
}

// ---------------------------------------------------------------------------
// Many points at once

zvoPointSelection *zvoPageEditor::selection(QInteractivePlot *plot) const
{
    return m_selections.value(plot);
}

void zvoPageEditor::setOperationValue(double value)
{
    // Stopping at an equal value ends the round trip between the fields and the editor. Infinity
    // and NaN are refused, and NaN would also differ from itself every time.
    if (!std::isfinite(value) || value == m_operationValue)
        return;
    m_operationValue = value;
    emit operationValueChanged(value);
}

// The toolbar above the point table: the value with set, add and multiply,
// smooth, interpolate and delete, copy and paste of points and of the
// profile. The table's context menu offers the same.
void zvoPageEditor::addOperationBar(QWidget *panel, QInteractivePlot *plot)
{
    QWidget *bar = panel->findChild<QWidget *>(QStringLiteral("PointOperations"));
    if (!bar)
        return;
    auto *rows = new QVBoxLayout(bar);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    QTableView *table = panel->findChild<QTableView *>(QStringLiteral("PointTable"));
    const auto button = [&](zvoWrappingRow *row, const char *name, const std::function<void()> &action) {
        auto *b = new QToolButton;
        b->setObjectName(QLatin1String(name));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setFocusPolicy(Qt::NoFocus);   // the plot or the table keeps the keys
        connect(b, &QToolButton::clicked, this, action);
        row->addWidget(b);
        if (table) {
            auto *a = new QAction(table);
            a->setObjectName(QLatin1String(name));
            connect(a, &QAction::triggered, this, action);
            table->addAction(a);
        }
        return b;
    };
    // The handlers belong to the editor, which can outlive the plot, so they hold a guarded
    // pointer and test it at each click.
    QPointer<QInteractivePlot> target(plot);
    // Turns one of the operation's makers into a click handler. The value is read when the button
    // is clicked, not when the bar is built, so the number in the field at that moment counts.
    const auto op = [this, target](zvoPointOperation (*make)(double)) {
        return [this, target, make] {
            if (target)
                applyOperation(target, make(m_operationValue));
        };
    };

    auto *valueRow = new zvoWrappingRow;
    auto *value = new QDoubleSpinBox;
    value->setObjectName(QStringLiteral("OpValue"));
    value->setRange(-100000, 100000);
    value->setDecimals(1);
    value->setValue(m_operationValue);
    value->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The editor holds the value; the field of every map of the page shows it.
    connect(value, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &zvoPageEditor::setOperationValue);
    // The signals are blocked because a field holds one decimal only: given 1.26 it would show 1.3
    // and send that back as a new value for the whole page.
    connect(this, &zvoPageEditor::operationValueChanged, value, [value](double v) {
        const QSignalBlocker quiet(value);
        value->setValue(v);
    });
    valueRow->addWidget(value);
    button(valueRow, "OpSetY", op(&zvoPointOperation::setY));
    button(valueRow, "OpAddY", op(&zvoPointOperation::addY));
    button(valueRow, "OpScaleY", op(&zvoPointOperation::scaleY));
    rows->addLayout(valueRow);

    auto *shapeRow = new zvoWrappingRow;
    button(shapeRow, "OpSmooth", [this, target] {
        if (target)
            applyOperation(target, zvoPointOperation::smooth());
    });
    button(shapeRow, "OpInterpolate", [this, target] {
        if (target)
            applyOperation(target, zvoPointOperation::interpolate());
    });
    button(shapeRow, "OpDelete", [this, target] {
        if (target)
            applyOperation(target, zvoPointOperation::remove());
    });
    rows->addLayout(shapeRow);

    auto *clipRow = new zvoWrappingRow;
    button(clipRow, "OpCopy", [this, target] {
        if (target)
            copyPoints(target);
    });
    button(clipRow, "OpPaste", [this, target] {
        if (target)
            pasteFromClipboard(target);
    });
    auto *profile = new QToolButton;
    profile->setObjectName(QStringLiteral("OpProfile"));
    profile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    profile->setFocusPolicy(Qt::NoFocus);
    profile->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(profile);
    // The entry has no text yet; retranslatePanel() finds it by its object name and sets one.
    QAction *copy = menu->addAction(QString());
    copy->setObjectName(QStringLiteral("CopyProfile"));
    connect(copy, &QAction::triggered, this, &zvoPageEditor::copyProfile);
    QAction *paste = menu->addAction(QString());
    paste->setObjectName(QStringLiteral("PasteProfile"));
    connect(paste, &QAction::triggered, this, &zvoPageEditor::pasteProfileFromClipboard);
    profile->setMenu(menu);
    clipRow->addWidget(profile);
    rows->addLayout(clipRow);
}

// The table's rows and the map's selection are one: a change of either
// shows in the other. Each side writes the other only when they differ, so
// the echo of a change ends at once. While the map's points and the table's
// rows differ in number (the table hears of a changed map after the
// selection does), the table waits for its reset.
void zvoPageEditor::linkTableSelection(QTableView *table, QInteractivePlot *plot)
{
    zvoPointSelection *selection = m_selections.value(plot);
    if (!selection || !table->selectionModel())
        return;
    QPointer<QTableView> view(table);
    const auto toTable = [view, selection] {
        if (!view)
            return;
        QAbstractItemModel *model = view->model();
        // Row numbers mean the same point on both sides only while the counts agree. After a
        // change of the map, the call made at the model's reset catches up.
        if (model->rowCount() != selection->pointCount())
            return;
        QItemSelection rows;
        const QVector<int> indices = selection->indices();
        // Neighbouring rows are joined into one range, so selecting a long map does not make one
        // range per point. Indices 2, 3, 4, 7 give the ranges 2 to 4 and 7 to 7.
        for (int k = 0; k < indices.size();) {
            int end = k;
            while (end + 1 < indices.size() && indices.at(end + 1) == indices.at(end) + 1)
                ++end;
            rows.select(model->index(indices.at(k), 0), model->index(indices.at(end), 1));
            k = end + 1;
        }
        // The selection is replaced and not added to, so rows whose points are no longer selected
        // are released, and an empty list of indices clears the table.
        view->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    };
    connect(selection, &zvoPointSelection::changed, table, toTable);
    // A reset drops the rows selected in the table, so they are taken from the map's selection
    // again.
    connect(table->model(), &QAbstractItemModel::modelReset, table, toTable);
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [view, selection] {
        if (!view || view->model()->rowCount() != selection->pointCount())
            return;
        QVector<int> rows;
        for (const QModelIndex &index : view->selectionModel()->selectedRows())
            rows.append(index.row());
        selection->select(rows);
    });
    // Points may have been selected on the plot before this table existed; this first call shows
    // them.
    toTable();
}

// Nothing has been written when this is called, unlike a drag, whose moves are in the document
// already. The redo() run by push() writes the new map and sets the new selection, so the caller
// must do neither.
void zvoPageEditor::pushPoints(zvoMapBinding *map, const QVector<QPointF> &before,
                               const QVector<int> &selectionBefore, const zvoPointResult &result)
{
    m_stack->push(new PointsCommand(this, map->mapType(), m_selections.value(map->plot()),
                                    zvoMapOfPoints(before), zvoMapOfPoints(result.points), selectionBefore,
                                    result.selection));
}

// The clamped count has two meanings: for a deletion it is the end points that were kept,
// otherwise the points that were held back by a limit. The counted texts call translate()
// directly, because tx() takes no number and could not choose the plural form.
void zvoPageEditor::tellResult(const zvoPointOperation &operation, const zvoPointResult &result)
{
    QString text;
    if (operation.kind == zvoPointOperation::Delete) {
        text = QCoreApplication::translate("zvoEditing", "%n point(s) deleted.", nullptr, result.changed);
        if (result.clamped > 0)
            text += QLatin1Char(' ')
                    + QCoreApplication::translate(
                        "zvoEditing",
                        "%n end point(s) kept (they cannot be removed).",
                        nullptr, result.clamped);
    } else {
        text = result.changed > 0
                   ? QCoreApplication::translate("zvoEditing", "%n point(s) changed.", nullptr, result.changed)
                   : tx(QT_TRANSLATE_NOOP("zvoEditing", "Nothing changed."));
        if (result.clamped > 0)
            text += QLatin1Char(' ')
                    + QCoreApplication::translate(
                        "zvoEditing", "%n point(s) clamped (limits, spacing, end points).",
                        nullptr, result.clamped);
    }
    emit statusMessage(text);
}

// Runs one operation on the selected points of a plot and returns the outcome. The calculation
// works on a copy of the points, so the document changes only through the step pushed afterwards.
zvoPointResult zvoPageEditor::applyOperation(QInteractivePlot *plot, const zvoPointOperation &operation)
{
    zvoPointResult result;
    zvoPointSelection *selection = m_selections.value(plot);
    zvoMapBinding *map = mapOf(plot);
    if (!plot || !selection || !map)
        return result;
    const QVector<QPointF> before = map->points();
    // The result starts as the present state, so when too few points are selected the caller gets
    // the points and the selection back unchanged.
    result.points = before;
    const QVector<int> selected = selection->indices();
    result.selection = selected;
    const int needed = zvoPointsNeeded(operation.kind);
    if (selected.size() < needed) {
        emit statusMessage(
            needed > 1
                ? tx(QT_TRANSLATE_NOOP("zvoEditing", "Select at least three points for this."))
                : tx(QT_TRANSLATE_NOOP("zvoEditing", "Select points first (click, Ctrl+drag a frame, Ctrl+A).")));
        return result;
    }
    result = zvoApplyPointOperation(before, selected, operation, map->rules());
    // Equal points make no step, so the history holds no entry that does nothing. The operation
    // may still have changed the selection, which is then set directly.
    if (result.points != before)
        pushPoints(map, before, selected, result);
    else
        selection->select(result.selection);
    tellResult(operation, result);
    return result;
}

// With nothing selected the whole map is copied, so the message counts all points: 12 points and
// no selection reports 12. The text is also returned, so a caller need not read the clipboard
// back.
QString zvoPageEditor::copyPoints(QInteractivePlot *plot)
{
    zvoPointSelection *selection = m_selections.value(plot);
    const zvoMapBinding *map = mapOf(plot);
    const QVector<QPointF> points = map ? map->points() : QVector<QPointF>();
    const QVector<int> selected = selection ? selection->indices() : QVector<int>();
    const QString text = zvoFormatPointText(points, selected);
    QApplication::clipboard()->setText(text);
    emit statusMessage(QCoreApplication::translate("zvoEditing", "%n point(s) copied.", nullptr,
                                                   selected.isEmpty() ? points.size() : selected.size()));
    return text;
}

// Pastes either the whole text or nothing: one unreadable line stops it before the points are
// touched. A paste that changes the points becomes one step of the history, together with the
// selection.
bool zvoPageEditor::pastePoints(QInteractivePlot *plot, const QString &text, QString *error)
{
    QString why;
    const zvoPointText parsed = zvoParsePointText(text);
    if (parsed.tooLarge) {
        why = parsed.errors.join(QLatin1Char('\n'));
    } else if (!parsed.errors.isEmpty()) {
        why = tx(QT_TRANSLATE_NOOP("zvoEditing", "Nothing was pasted. Each line must be \"x<Tab>y\" with two "
                                                 "numbers:"))
              + QLatin1Char('\n') + parsed.errors.join(QLatin1Char('\n'));
    }
    zvoMapBinding *map = mapOf(plot);
    if (!map || !m_document)
        return false;
    zvoPointResult result;
    const QVector<QPointF> before = map->points();
    // Runs only when the text was readable, and may itself refuse and put its reason into why. The
    // test below therefore covers both kinds of failure.
    if (why.isEmpty())
        result = zvoPastePoints(before, parsed.points, map->rules(), &why);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        // The status line has room for the first line only; the complete list of errors goes to
        // the caller.
        emit statusMessage(why.section(QLatin1Char('\n'), 0, 0));
        return false;
    }
    zvoPointSelection *selection = m_selections.value(plot);
    if (result.points != before)
        pushPoints(map, before, selection ? selection->indices() : QVector<int>(), result);
    else if (selection)
        selection->select(result.selection);
    QString message = QCoreApplication::translate("zvoEditing", "%n point(s) pasted.", nullptr, result.changed);
    if (result.clamped > 0)
        message += QLatin1Char(' ')
                   + QCoreApplication::translate(
                       "zvoEditing", "%n point(s) clamped (limits, spacing, end points).", nullptr,
                       result.clamped);
    emit statusMessage(message);
    return true;
}

void zvoPageEditor::pasteFromClipboard(QInteractivePlot *plot)
{
    QString error;
    if (!pastePoints(plot, QApplication::clipboard()->text(), &error))
        QMessageBox::warning(page(), tx(QT_TRANSLATE_NOOP("zvoEditing", "Paste points")), error);
}

QString zvoPageEditor::profileMimeType()
{
    return QLatin1String(kProfileMime);
}

// Offers the profile in two forms, the binary chain that pasteProfile() reads and a plain text for
// other programs. The object has no parent, so whoever receives it has to own it; in copyProfile()
// that is the clipboard.
QMimeData *zvoPageEditor::profileMimeData() const
{
    const zvoProfile p = profile();
    auto *data = new QMimeData;
    QByteArray chain;
    // If the chain cannot be built, the data carries the text alone, and pasteProfile() will then
    // report that the clipboard holds no profile.
    if (zvoBuildProfileChain(p, chain))
        data->setData(profileMimeType(), chain);
    // For people and spreadsheets: each map by its name, then its points.
    QString text;
    for (const zvoMapBinding *map : m_maps) {
        const int type = map->mapType();
        text += zvoProfilePage::mapTitle(type) + QLatin1Char('\n');
        QVector<QPointF> points;
        for (auto it = p.maps[type].cbegin(); it != p.maps[type].cend(); ++it)
            points.append(QPointF(it.key(), it.value()));
        text += zvoFormatPointText(points) + QLatin1Char('\n');
    }
    data->setText(text);
    return data;
}

void zvoPageEditor::copyProfile()
{
    QApplication::clipboard()->setMimeData(profileMimeData());
    emit statusMessage(tx(QT_TRANSLATE_NOOP("zvoEditing", "Profile copied.")));
}

bool zvoPageEditor::pasteProfile(const QMimeData *data, QString *error)
{
    // Ends a refused paste in one way: the reason goes to the caller, if it asked for one, and to
    // the status line, and the result is false.
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        emit statusMessage(why);
        return false;
    };
    // Missing data and data without this format both give an empty chain, which the test below
    // refuses. The chain is parsed only after its size and its structure have been checked.
    const QByteArray chain = data ? data->data(profileMimeType()) : QByteArray();
    // What "Copy profile" puts there is never above kMaxProfileChain bytes:
    // anything bigger is refused unread.
    if (chain.isEmpty() || chain.size() > kMaxProfileChain
        || !zvoCheckProfileChain(chain, std::numeric_limits<int>::max()).ok())
        return fail(tx(QT_TRANSLATE_NOOP("zvoEditing", "The clipboard holds no profile. Copy one with "
                                                       "\"Profile\" → \"Copy profile\" first.")));
    const zvoProfile source = zvoParseProfileChain(chain);
    if (!m_document)
        return false;
    // Starts from the document's whole profile, so maps without a binding on this page stay as
    // they are. Until the push at the end only this local copy changes, which lets a refusal
    // halfway leave the document untouched.
    zvoProfile after = m_document->profile();
    const zvoProfile before = after;
    int clamped = 0;
    QStringList tooMany;
    for (const zvoMapBinding *map : m_maps) {
        const int type = map->mapType();
        QVector<QPointF> points;
        for (auto it = source.maps[type].cbegin(); it != source.maps[type].cend(); ++it)
            points.append(QPointF(it.key(), it.value()));
        // An empty map in the source empties the map here too: the paste replaces the page's maps
        // and does not merge them.
        if (points.isEmpty()) {
            after.maps[type].clear();
            continue;
        }
        const zvoPointRules rules = map->rules();
        QString why;
        // Pasting onto an empty list puts the source's points through the rules of this page's
        // map, since the profile may come from a page with other limits. Points that had to be
        // adjusted are counted for the message.
        const zvoPointResult r = zvoPastePoints(QVector<QPointF>(), points, rules, &why);
        if (!why.isEmpty()) {
            tooMany << tx(QT_TRANSLATE_NOOP("zvoEditing", "%1: %2 points, at most %3"))
                           .arg(zvoProfilePage::mapTitle(type))
                           .arg(points.size())
                           .arg(rules.maxPoints);
            // Goes on after a map that does not fit, so the message names every such map at once,
            // for example one with 20 points where 16 are allowed.
            continue;
        }
        clamped += r.clamped;
        after.maps[type] = zvoMapOfPoints(r.points);
    }
    if (!tooMany.isEmpty())
        return fail(tx(QT_TRANSLATE_NOOP("zvoEditing", "Nothing was pasted: %1."))
                        .arg(tooMany.join(QStringLiteral("; "))));
    const quint8 options = shownOptions();
    // Only the switches shown on this page are taken over. With 0x0F shown, 0x21 here and 0x16 in
    // the source, 0x20 stays, 0x06 comes in and the result is 0x26.
    after.optionBits = quint8((after.optionBits & ~options) | (source.optionBits & options));
    // A profile equal to the page counts as pasted, so the result is true and no warning appears,
    // but no step is added to the history.
    if (zvoCompareProfiles(scoped(before), scoped(after), shownMaps(), shownOptions()).isEmpty()) {
        emit statusMessage(tx(QT_TRANSLATE_NOOP("zvoEditing", "Nothing changed.")));
        return true;
    }
    m_stack->push(new ReplaceCommand(this, before, after, true));
    QString message = tx(QT_TRANSLATE_NOOP("zvoEditing", "Profile pasted."));
    if (clamped > 0)
        message += QLatin1Char(' ')
                   + QCoreApplication::translate(
                       "zvoEditing", "%n point(s) clamped (limits, spacing, end points).", nullptr,
                       clamped);
    emit statusMessage(message);
    return true;
}

void zvoPageEditor::pasteProfileFromClipboard()
{
    QString error;
    if (!pasteProfile(QApplication::clipboard()->mimeData(), &error))
        QMessageBox::warning(page(), tx(QT_TRANSLATE_NOOP("zvoEditing", "Paste profile")), error);
}
