#include "zvoeditsession.h"

#include "serial_object.h"
#include "zvo_protocol.h"
#include "zvopageeditor.h"
#include "zvoprofilepage.h"
#include "zvoremotemessage.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QUndoGroup>
#include <QUndoStack>

namespace {

QString tx(const char *source)
{
    return QCoreApplication::translate("zvoEditing", source);
}

QString plainTitle(QString title)
{
    return title.remove(QLatin1Char('&'));
}

const QString kMarker = QStringLiteral(" *");

} // namespace

zvoEditSession::zvoEditSession(QMainWindow *window, QTabWidget *tabs, zvoRemoteMessage *layer)
    : QObject(window)
    , m_window(window)
    , m_tabs(tabs)
    , m_layer(layer)
{
    setObjectName(QStringLiteral("EditSession"));
    m_group = new QUndoGroup(this);

    // The "Edit" menu, before "Info" when the window has one.
    m_menu = new QMenu(tx(QT_TRANSLATE_NOOP("zvoEditing", "&Edit")), window);
    m_menu->setObjectName(QStringLiteral("menuEdit"));
    // Undo and redo name the step they act on ("&Undo Edit Volume"), in the
    // language loaded at the time.
    m_undo = new QAction(m_menu);
    m_undo->setObjectName(QStringLiteral("actionUndo"));
    m_undo->setEnabled(m_group->canUndo());
    connect(m_undo, &QAction::triggered, m_group, &QUndoGroup::undo);
    connect(m_group, &QUndoGroup::canUndoChanged, m_undo, &QAction::setEnabled);
    connect(m_group, &QUndoGroup::undoTextChanged, this, &zvoEditSession::showUndoTexts);
    m_undo->setShortcuts({ QKeySequence(Qt::CTRL | Qt::Key_Z) });
    m_redo = new QAction(m_menu);
    m_redo->setObjectName(QStringLiteral("actionRedo"));
    m_redo->setEnabled(m_group->canRedo());
    connect(m_redo, &QAction::triggered, m_group, &QUndoGroup::redo);
    connect(m_group, &QUndoGroup::canRedoChanged, m_redo, &QAction::setEnabled);
    connect(m_group, &QUndoGroup::redoTextChanged, this, &zvoEditSession::showUndoTexts);
    showUndoTexts();
    m_redo->setShortcuts({ QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y) });
    m_menu->addAction(m_undo);
    m_menu->addAction(m_redo);
    QMenuBar *bar = window->menuBar();
    QMenu *info = window->findChild<QMenu *>(QStringLiteral("menuInfo"));
    if (info && bar->actions().contains(info->menuAction()))
        bar->insertMenu(info->menuAction(), m_menu);
    else
        bar->addMenu(m_menu);

    m_note = new QLabel;
    m_note->setObjectName(QStringLiteral("UnsavedNote"));
    m_note->hide();
    window->statusBar()->addPermanentWidget(m_note);

    connect(layer, &zvoRemoteMessage::profileReceived, this, &zvoEditSession::pageArrived);
    connect(layer, &zvoRemoteMessage::moduleTabsRemoved, this, &zvoEditSession::showMarkers);
    layer->setReplaceGuard([this](int index) { return confirmReplace(index); });
    if (tabs)
        connect(tabs, &QTabWidget::currentChanged, this, &zvoEditSession::followCurrentPage);
    window->installEventFilter(this);
}

void zvoEditSession::showUndoTexts()
{
    const auto text = [](const QString &prefix, const QString &step) {
        return step.isEmpty() ? prefix : prefix + QLatin1Char(' ') + step;
    };
    m_undo->setText(text(tx(QT_TRANSLATE_NOOP("zvoEditing", "&Undo")), m_group->undoText()));
    m_redo->setText(text(tx(QT_TRANSLATE_NOOP("zvoEditing", "&Redo")), m_group->redoText()));
}

// A change of the language reaches the session as a child of the window,
// after the pages (which name their history's steps anew).
bool zvoEditSession::event(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_menu->setTitle(tx(QT_TRANSLATE_NOOP("zvoEditing", "&Edit")));
        showUndoTexts();
        showMarkers();
    }
    return QObject::event(event);
}

zvoPageEditor *zvoEditSession::editorOf(int index) const
{
    return zvoPageEditor::of(zvoProfilePage::findPage(m_tabs, index));
}

int zvoEditSession::indexOf(const zvoPageEditor *editor) const
{
    const QWidget *page = editor ? editor->page() : nullptr;
    if (!page)
        return -1;
    const QString name = page->objectName();
    bool ok = false;
    const int number = name.mid(name.lastIndexOf(QLatin1Char('_')) + 1).toInt(&ok);
    return ok && zvoProfilePage::pageName(number - 1) == name ? number - 1 : -1;
}

QList<zvoPageEditor *> zvoEditSession::modifiedPages(const QList<int> &indexes) const
{
    QList<zvoPageEditor *> pages;
    if (!m_tabs)
        return pages;
    for (int i = 0; i < m_tabs->count(); ++i) {
        zvoPageEditor *editor = zvoPageEditor::of(m_tabs->widget(i));
        if (!editor)
            continue;
        editor->refreshState();
        if (editor->isModified() && (indexes.isEmpty() || indexes.contains(indexOf(editor))))
            pages << editor;
    }
    return pages;
}

void zvoEditSession::pageArrived(int profileNumber, const zvoProfile &profile)
{
    zvoPageEditor *editor = editorOf(profileNumber - 1);
    if (!editor)
        return;
    adopt(editor);
    // The marker tells whether the page differs from what the module holds
    // (the document's, set by the module's answers only): a profile from a
    // file (an import, a restored backup) is not in the module until it is
    // stored.
    Q_UNUSED(profile)
    editor->setDocument(m_layer->profiles()->ensureDocument(profileNumber));
    followCurrentPage();
    showMarkers();
}

void zvoEditSession::adopt(zvoPageEditor *editor)
{
    if (m_group->stacks().contains(editor->undoStack()))
        return;
    m_group->addStack(editor->undoStack());
    connect(editor, &zvoPageEditor::modifiedChanged, this, &zvoEditSession::showMarkers);
    connect(editor, &zvoPageEditor::compareFileRequested, this, [this, editor] {
        const QString path = m_fileQuestion
            ? m_fileQuestion()
            : QFileDialog::getOpenFileName(m_tabs, tx(QT_TRANSLATE_NOOP("zvoEditing", "Compare with profile file")),
                QString(), zvoRemoteMessage::profileFileFilter());
        if (path.isEmpty())
            return;
        QString error;
        if (!editor->compareWithFile(path, &error))
            QMessageBox::warning(m_tabs, tx(QT_TRANSLATE_NOOP("zvoEditing", "Compare with profile file")), error);
    });
}

void zvoEditSession::followCurrentPage()
{
    zvoPageEditor *editor = m_tabs ? zvoPageEditor::of(m_tabs->currentWidget()) : nullptr;
    m_group->setActiveStack(editor ? editor->undoStack() : nullptr);
}

void zvoEditSession::showMarkers()
{
    if (!m_tabs)
        return;
    QStringList modified;
    for (int i = 0; i < m_tabs->count(); ++i) {
        const zvoPageEditor *editor = zvoPageEditor::of(m_tabs->widget(i));
        if (!editor)
            continue;
        const QString text = editor->isModified() ? editor->title() + kMarker : editor->title();
        if (m_tabs->tabText(i) != text)
            m_tabs->setTabText(i, text);
        if (editor->isModified())
            modified << plainTitle(editor->title());
    }
    if (modified.isEmpty()) {
        m_note->clear();
        m_note->hide();
    } else {
        m_note->setText(
            tx(QT_TRANSLATE_NOOP("zvoEditing", "Unsaved changes: %1")).arg(modified.join(QStringLiteral(", "))));
        m_note->show();
    }
}

zvoEditSession::Answer zvoEditSession::ask(QList<zvoPageEditor *> &pages)
{
    QStringList titles;
    for (const zvoPageEditor *editor : pages)
        titles << plainTitle(editor->title());
    // The question runs the event loop: a page may go meanwhile (the module
    // restarted and its pages were removed); it is no longer in `pages` then.
    const QList<QPointer<zvoPageEditor>> alive(pages.begin(), pages.end());
    const Answer answer = m_question ? m_question(titles) : askBox(titles);
    pages.clear();
    for (const QPointer<zvoPageEditor> &editor : alive)
        if (editor)
            pages << editor;
    return answer;
}

zvoEditSession::Answer zvoEditSession::askBox(const QStringList &titles)
{
    QMessageBox box(m_window);
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(tx(QT_TRANSLATE_NOOP("zvoEditing", "Unsaved changes")));
    box.setText(tx(QT_TRANSLATE_NOOP("zvoEditing", "%1: the changes are not stored in the module. Store them first?"))
                    .arg(titles.join(QStringLiteral(", "))));
    QPushButton *save = box.addButton(tx(QT_TRANSLATE_NOOP("zvoEditing", "&Save to module")), QMessageBox::AcceptRole);
    QPushButton *discard = box.addButton(tx(QT_TRANSLATE_NOOP("zvoEditing", "&Discard")), QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(tx(QT_TRANSLATE_NOOP("zvoEditing", "&Cancel")), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save)
        return SaveToModule;
    if (box.clickedButton() == discard)
        return Discard;
    return Cancel;
}

void zvoEditSession::saveToModule(const QList<zvoPageEditor *> &pages)
{
    // A store's box runs the event loop: a page may go meanwhile.
    const QList<QPointer<zvoPageEditor>> alive(pages.begin(), pages.end());
    for (const QPointer<zvoPageEditor> &editor : alive) {
        if (!editor)
            continue;
        const int index = indexOf(editor);
        if (index >= 0)
            m_layer->uploadButton_pressed(index);
    }
}

bool zvoEditSession::confirmReplace(int index)
{
    QList<zvoPageEditor *> pages = modifiedPages({ index });
    if (pages.isEmpty())
        return true;
    switch (ask(pages)) {
    case SaveToModule:
        saveToModule(pages);
        return true;
    case Discard:
        return true;
    case Cancel:
        break;
    }
    return false;
}

bool zvoEditSession::confirmEndOfConnection()
{
    QList<zvoPageEditor *> pages = modifiedPages();
    if (pages.isEmpty())
        return true;
    switch (ask(pages)) {
    case SaveToModule:
        // The connection ends once the stores have gone out.
        saveToModule(pages);
        m_layer->requestClose();
        emit m_layer->closeRequested();
        return false;
    case Discard:
        return true;
    case Cancel:
        break;
    }
    return false;
}

bool zvoEditSession::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Close) {
        QList<zvoPageEditor *> pages = modifiedPages();
        if (!pages.isEmpty()) {
            switch (ask(pages)) {
            case SaveToModule:
                saveToModule(pages);
                // the connection ends once they are sent, then the window
                m_layer->requestQuitAfterClose();
                emit m_layer->closeRequested();
                event->ignore();
                return true;
            case Discard:
                break;
            case Cancel:
                event->ignore();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
