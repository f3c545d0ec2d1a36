#include "zvopageeditor.h"

#include "zvoprofiledocument.h"
#include "zvowrappingrow.h"

#include "qinteractiveplot.h"
#include "zvopointtablemodel.h"
#include "zvoprofilefile.h"
#include "zvoprofilepage.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUndoCommand>
#include <QUndoStack>
#include <QVBoxLayout>

using Interactive::QInteractivePlot;

namespace {

QString tx(const char *source)
{
    return QCoreApplication::translate("zvoEditing", source);
}

QString plainText(QString text)
{
    return text.remove(QLatin1Char('&'));
}

const char *const kEditorName = "PageEditor";
// Width of the point table and difference list beside a plot.
const int kPanelWidth = 240;
// The panel's buttons look like the window's push buttons; pressed in while comparing.
const char *const kPanelStyle =
    "QToolButton { color: #d1d1d1; border: 1px solid #484848; border-radius: 6px; padding: 3px 4px;"
    " background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #3a3a3a, stop: 0.5 #2b2b2b,"
    " stop: 1 #202020); }"
    "QToolButton:hover { border-color: #6a80bc; }"
    "QToolButton:checked { color: #ffffff; border-color: #6a80bc; background-color: qlineargradient(x1: 0,"
    " y1: 0, x2: 0, y2: 1, stop: 0 rgba(29, 48, 87, 255), stop: 1 rgba(106, 128, 189, 255)); }";

} // namespace

// A step of a page's history. The first redo() comes from QUndoStack::push
// after the change is already on the page (or is made by the step itself);
// later undo() and redo() replay it with the editor's guard up.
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

    void undo() override { replay([this] { apply(false); }); }
    void redo() override
    {
        if (m_first) {
            m_first = false;
            replay([this] { first(); });
            return;
        }
        replay([this] { apply(true); });
    }

protected:
    virtual void apply(bool forward) = 0;
    virtual void first() {}
    // The page's document, when it has one: the step changes it and the
    // page follows.
    zvoProfileDocument *document() const { return m_editor ? m_editor->m_document.data() : nullptr; }

private:
    template <typename F>
    void replay(F f)
    {
        if (!m_editor) {
            f();
            return;
        }
        const bool was = m_editor->m_replaying;
        m_editor->m_replaying = true;
        f();
        m_editor->m_replaying = was;
        m_editor->refreshState();
    }

    QPointer<zvoPageEditor> m_editor;
    bool m_first = true;
};

namespace {

class CurveCommand : public zvoPageCommand
{
public:
    CurveCommand(zvoPageEditor *editor, QInteractivePlot *plot, const QMap<double, double> &before,
                 const QMap<double, double> &after)
        : zvoPageCommand(editor, QString())
        , m_plot(plot)
        , m_mapType(zvoProfilePage::mapTypeOfPlot(plot->objectName()))
        , m_before(before)
        , m_after(after)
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
        if (zvoProfileDocument *d = document())
            d->setMap(m_mapType, forward ? m_after : m_before);
        else if (m_plot)
            m_plot->setPoints(forward ? m_after : m_before);
    }
    void first() override
    {
        if (zvoProfileDocument *d = document())
            d->setMap(m_mapType, m_after);
    }

private:
    QPointer<QInteractivePlot> m_plot;
    int m_mapType;
    QMap<double, double> m_before;
    QMap<double, double> m_after;
};

class OptionCommand : public zvoPageCommand
{
public:
    OptionCommand(zvoPageEditor *editor, QCheckBox *box, bool checked)
        : zvoPageCommand(editor, QString())
        , m_box(box)
        , m_bit(zvoProfilePage::optionBitOfBox(box->objectName()))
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
        if (zvoProfileDocument *d = document())
            d->setOption(m_bit, forward ? m_checked : !m_checked);
        else if (m_box)
            m_box->setChecked(forward ? m_checked : !m_checked);
    }
    void first() override
    {
        if (zvoProfileDocument *d = document())
            d->setOption(m_bit, m_checked);
    }

private:
    QPointer<QCheckBox> m_box;
    quint8 m_bit;
    bool m_checked;
};

class ReplaceCommand : public zvoPageCommand
{
public:
    ReplaceCommand(zvoPageEditor *editor, const zvoProfile &before, const zvoProfile &after,
                   const std::function<void()> &firstApply)
        : zvoPageCommand(editor, QString())
        , m_page(editor->page())
        , m_before(before)
        , m_after(after)
        , m_firstApply(firstApply)
    {
        setText(describe());
    }

    QString describe() const override { return tx(QT_TRANSLATE_NOOP("zvoEditing", "Load profile")); }

protected:
    void first() override
    {
        if (m_firstApply)
            m_firstApply();
        m_firstApply = nullptr;   // refers to the caller's frame
        if (zvoProfileDocument *d = document())
            d->setProfile(m_after);
    }
    void apply(bool forward) override
    {
        if (zvoProfileDocument *d = document())
            d->setProfile(forward ? m_after : m_before);
        else
            zvoProfilePage::applyProfile(m_page, forward ? m_after : m_before);
    }

private:
    QPointer<QWidget> m_page;
    zvoProfile m_before;
    zvoProfile m_after;
    std::function<void()> m_firstApply;
};

// One difference of a comparison taken into the page: a whole map, or the
// option switches that differed.
class ApplyCommand : public zvoPageCommand
{
public:
    ApplyCommand(zvoPageEditor *editor, int mapType, const zvoProfile &before, const zvoProfile &after)
        : zvoPageCommand(editor, QString())
        , m_page(editor->page())
        , m_mapType(mapType)
        , m_before(before)
        , m_after(after)
    {
        setText(describe());
    }

    QString describe() const override
    {
        return m_mapType ? tx(QT_TRANSLATE_NOOP("zvoEditing", "Apply %1")).arg(zvoProfilePage::mapTitle(m_mapType))
                         : tx(QT_TRANSLATE_NOOP("zvoEditing", "Apply switches"));
    }

protected:
    void first() override { apply(true); }
    void apply(bool forward) override
    {
        if (zvoProfileDocument *d = document())
            d->setProfile(forward ? m_after : m_before);
        else
            zvoProfilePage::applyProfile(m_page, forward ? m_after : m_before);
    }

private:
    QPointer<QWidget> m_page;
    int m_mapType;
    zvoProfile m_before;
    zvoProfile m_after;
};

} // namespace

zvoPageEditor::zvoPageEditor(QWidget *page, const QString &title, const zvoProfile &loaded)
    : QObject(page)
    , m_title(title)
    , m_saved(loaded)
    , m_module(loaded)
{
    setObjectName(QLatin1String(kEditorName));
    m_stack = new QUndoStack(this);
    m_stack->setObjectName(QStringLiteral("UndoStack"));
    connect(m_stack, &QUndoStack::indexChanged, this, [this] { refreshState(); });
}

zvoPageEditor *zvoPageEditor::attach(QWidget *page, const QString &title, const zvoProfile &loaded)
{
    if (!page)
        return nullptr;
    if (zvoPageEditor *existing = of(page))
        return existing;
    auto *editor = new zvoPageEditor(page, title, loaded);
    editor->watchPage();
    return editor;
}

zvoPageEditor *zvoPageEditor::of(const QWidget *page)
{
    return page ? page->findChild<zvoPageEditor *>(QLatin1String(kEditorName), Qt::FindDirectChildrenOnly)
                : nullptr;
}

QWidget *zvoPageEditor::page() const
{
    return qobject_cast<QWidget *>(parent());
}

zvoProfile zvoPageEditor::current() const
{
    return zvoProfilePage::readPage(page());
}

// Beside a plot: the comparison switches, its point table and, while
// comparing, the differences. Made when the plot is first shown (or its
// table is asked for), so that building a page stays as quick as before.
QWidget *zvoPageEditor::ensurePanel(QInteractivePlot *plot)
{
    if (!plot)
        return nullptr;
    if (QWidget *existing = plot->sidePanel())
        return existing;

    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("PointPanel"));
    panel->setStyleSheet(QLatin1String(kPanelStyle));
    auto *column = new QVBoxLayout(panel);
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
    connect(compare, &QToolButton::toggled, this, [this](bool on) {
        if (on)
            compareWithModule(true);
        else
            compareOff();
    });
    connect(compareFile, &QToolButton::clicked, this, &zvoPageEditor::compareFileRequested);
    auto *table = new QTableView;
    table->setObjectName(QStringLiteral("PointTable"));
    table->setModel(new zvoPointTableModel(plot));
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    table->installEventFilter(this);
    column->addWidget(table, 2);
    auto *differences = new QListWidget;
    differences->setObjectName(QStringLiteral("CompareList"));
    differences->setWordWrap(true);
    differences->hide();
    column->addWidget(differences, 1);
    auto *apply = new QToolButton;
    apply->setObjectName(QStringLiteral("CompareApply"));
    apply->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    apply->hide();
    column->addWidget(apply);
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
    plot->setSidePanel(panel, kPanelWidth);
    retranslatePanel(panel);

    // The state of the comparison as it is.
    const QSignalBlocker quiet(compare);
    compare->setChecked(m_compare != CompareOff);
    differences->setVisible(m_compare != CompareOff);
    fillDifferenceList(differences);
    return panel;
}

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
    for (int i = 0; i < m_stack->count(); ++i)
        if (auto *step = dynamic_cast<zvoPageCommand *>(const_cast<QUndoCommand *>(m_stack->command(i))))
            step->setText(step->describe());
    for (QListWidget *list : differenceLists())
        fillDifferenceList(list);
}

bool zvoPageEditor::event(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    return QObject::event(event);
}

QTableView *zvoPageEditor::pointTable(QInteractivePlot *plot)
{
    QWidget *panel = ensurePanel(plot);
    return panel ? panel->findChild<QTableView *>(QStringLiteral("PointTable")) : nullptr;
}

QList<QListWidget *> zvoPageEditor::differenceLists() const
{
    return page() ? page()->findChildren<QListWidget *>(QStringLiteral("CompareList")) : QList<QListWidget *>();
}

void zvoPageEditor::watchPage()
{
    QWidget *p = page();
    for (QInteractivePlot *plot : p->findChildren<QInteractivePlot *>()) {
        connect(plot->edits(), &Interactive::PlotEdits::curveEdited, this,
            [this, plot](const QMap<double, double>& before) {
                if (m_replaying)
                    return;
                m_stack->push(new CurveCommand(this, plot, before, plot->points()));
            });
        // The plot is where points are put in: a change of its points goes
        // into the document as it happens (a drag's end, or a table edit,
        // then makes it a step of the history).
        connect(plot->edits(), &Interactive::PlotEdits::pointsChanged, this, [this, plot] {
            if (m_replaying)
                return;
            const int type = zvoProfilePage::mapTypeOfPlot(plot->objectName());
            if (!m_document || !type) {
                scheduleRefresh();
                return;
            }
            m_replaying = true;
            m_document->setMap(type, plot->points());
            m_replaying = false;
            refreshState();
        });
        plot->installEventFilter(this);
    }
    for (QCheckBox *box : p->findChildren<QCheckBox *>()) {
        if (!zvoProfilePage::optionBitOfBox(box->objectName()))
            continue;
        connect(box, &QCheckBox::toggled, this, [this, box](bool checked) {
            if (!m_replaying)
                m_stack->push(new OptionCommand(this, box, checked));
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
    const bool editing = table && focus && table->viewport()->isAncestorOf(focus);
    if (table && !editing && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *model = qobject_cast<zvoPointTableModel *>(table->model());
        const QModelIndex at = table->currentIndex();
        if (model && at.isValid() && key->modifiers() == Qt::NoModifier) {
            if (key->key() == Qt::Key_Insert) {
                const int row = model->insertAfter(at.row());
                if (row >= 0)
                    table->setCurrentIndex(model->index(row, at.column()));
                return true;
            }
            if (key->key() == Qt::Key_Delete) {
                if (model->removePoint(at.row()))
                    table->setCurrentIndex(model->index(qMin(at.row(), model->rowCount() - 1), at.column()));
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void zvoPageEditor::replaceContents(const zvoProfile &profile, const std::function<void()> &firstApply)
{
    // With a document, the page already follows it (a read or an import
    // changed the document first and became a step of the history then).
    const zvoProfile before = m_document ? m_shown : current();
    if (zvoCompareProfiles(before, profile, shownMaps(), shownOptions()).isEmpty()) {
        const bool was = m_replaying;
        m_replaying = true;
        if (firstApply)
            firstApply();
        m_replaying = was;
    } else {
        m_stack->push(new ReplaceCommand(this, before, profile, firstApply));
    }
    setSaved(profile);
}

void zvoPageEditor::setSaved(const zvoProfile &profile)
{
    m_saved = profile;
    refreshState();
}

void zvoPageEditor::setModuleProfile(const zvoProfile &profile)
{
    m_module = profile;
    if (m_compare == CompareModule)
        updateComparison();
}

quint32 zvoPageEditor::shownMaps() const
{
    quint32 mask = 0;
    if (QWidget *p = page())
        for (const QInteractivePlot *plot : p->findChildren<QInteractivePlot *>())
            if (const int type = zvoProfilePage::mapTypeOfPlot(plot->objectName()))
                mask |= 1u << type;
    return mask;
}

quint8 zvoPageEditor::shownOptions() const
{
    quint8 mask = 0;
    if (QWidget *p = page())
        for (const QCheckBox *box : p->findChildren<QCheckBox *>())
            mask |= zvoProfilePage::optionBitOfBox(box->objectName());
    return mask;
}

void zvoPageEditor::scheduleRefresh()
{
    if (m_refreshPending || m_replaying)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshPending = false;
        refreshState();
    });
}

void zvoPageEditor::setDocument(zvoProfileDocument *document)
{
    if (m_document == document)
        return;
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    if (document) {
        m_shown = scoped(m_saved);
        connect(document, &zvoProfileDocument::profileChanged, this, &zvoPageEditor::followDocument);
        if (document->holding() == zvoProfileDocument::HeldKnown)
            m_module = document->held();
        connect(document, &zvoProfileDocument::heldChanged, this, [this] {
            if (m_document->holding() == zvoProfileDocument::HeldKnown)
                setModuleProfile(m_document->held());
            refreshState();
        });
        connect(document, &zvoProfileDocument::modifiedChanged, this, [this](bool modified) {
            if (modified == m_modified)
                return;
            m_modified = modified;
            emit modifiedChanged(modified);
        });
    }
    refreshState();
}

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
    return m_document ? scoped(m_document->profile()) : current();
}

// The document changed: the plots and check boxes show it. A change that is
// no step of the page's history (a read, an import, a restored backup)
// becomes one.
void zvoPageEditor::followDocument()
{
    const zvoProfile now = scoped(m_document->profile());
    if (now == m_shown)
        return;
    const zvoProfile before = m_shown;
    const bool was = m_replaying;
    m_replaying = true;
    QWidget *p = page();
    for (QInteractivePlot *plot : p->findChildren<QInteractivePlot *>()) {
        const int type = zvoProfilePage::mapTypeOfPlot(plot->objectName());
        if (type && plot->points() != now.maps[type])
            plot->setPoints(now.maps[type]);
    }
    for (QCheckBox *box : p->findChildren<QCheckBox *>()) {
        const quint8 bit = zvoProfilePage::optionBitOfBox(box->objectName());
        if (bit && box->isChecked() != bool(now.optionBits & bit))
            box->setChecked(now.optionBits & bit);
    }
    m_shown = now;
    m_replaying = was;
    if (!was)
        m_stack->push(new ReplaceCommand(this, before, now, nullptr));
}

void zvoPageEditor::refreshState()
{
    const quint32 maps = shownMaps();
    const quint8 options = shownOptions();
    const zvoProfile now = m_document ? scoped(m_document->profile()) : current();
    bool modified;
    if (m_document) {
        m_document->setScope(maps, options);
        modified = m_document->isModified();
    } else {
        modified = !zvoCompareProfiles(now, m_saved, maps, options).isEmpty();
    }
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
    m_difference = zvoProfileDifference();
    updateComparison();
}

void zvoPageEditor::updateComparison()
{
    QWidget *p = page();
    if (!p)
        return;
    const zvoProfile &other = m_compare == CompareModule ? m_module : m_compareProfile;
    for (QInteractivePlot *plot : p->findChildren<QInteractivePlot *>()) {
        const int type = zvoProfilePage::mapTypeOfPlot(plot->objectName());
        plot->setReferencePoints(m_compare == CompareOff || type == 0 ? QMap<double, double>() : other.maps[type]);
    }
    for (QToolButton *button : p->findChildren<QToolButton *>(QStringLiteral("CompareModule"))) {
        const QSignalBlocker quiet(button);
        button->setChecked(m_compare != CompareOff);
    }
    for (QListWidget *list : differenceLists()) {
        list->setVisible(m_compare != CompareOff);
        if (m_compare == CompareOff)
            list->clear();
        showApplyState(list);
    }
    refreshState();
}

void zvoPageEditor::fillDifferenceList(QListWidget *list) const
{
    const int selected = list->currentItem() ? list->currentItem()->data(Qt::UserRole).toInt() : -1;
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

bool zvoPageEditor::applyDifference(int mapType)
{
    if (m_compare == CompareOff)
        return false;
    const zvoProfile &other = m_compare == CompareModule ? m_module : m_compareProfile;
    const zvoProfile before = m_document ? m_document->profile() : current();
    zvoProfile after = before;
    if (mapType == 0) {
        const quint8 bits = m_difference.optionBitsDiffering;
        if (!bits)
            return false;
        after.optionBits = quint8((before.optionBits & ~bits) | (other.optionBits & bits));
    } else {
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
