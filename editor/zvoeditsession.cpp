/*
 * Keeps the editing state of a window's profile tabs: undo and redo, unsaved-change markers,
 * profile files, and what becomes of a page when its module goes or another one answers. Profiles
 * reach it through the layer's signals and are put into pages; stores, tests and closing requests
 * go back through the same layer. A page is in one of three states: bound to a profile number in
 * m_modulePages, detached with a document of its own, or opened from a file. Profile numbers run
 * from 1, while the layer's calls take indexes from 0. Questions to the user run the event loop,
 * so several methods look again at which pages still exist afterwards. m_userEnds has to be set
 * before a wanted disconnect, because connectionEnded reads it to decide whether edited pages are
 * kept.
 */
#include "zvoeditsession.h"

#include "serial_object.h"
#include "zvo_protocol.h"
#include "zvopageeditor.h"
#include "zvoprofilepage.h"
#include "zvoremotemessage.h"
#include "zvoprofilefile.h"
#include "zvoprofilefit.h"
#include "zvowrappingrow.h"
#include "qinteractiveplot.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTimer>
#include <QUndoGroup>
#include <QUndoStack>

namespace {

// Translates at the moment of the call, so a text fetched again after a language change comes out
// in the new language. The callers wrap their literals in QT_TRANSLATE_NOOP because the string
// extractor cannot see through the variable passed here.
QString tx(const char *source)
{
    return QCoreApplication::translate("zvoEditing", source);
}

// Titles carry a mnemonic ampersand for the tab bar, which would show up as a stray character in a
// message: "Map &3" becomes "Map 3". The title is taken by value, so the caller's string stays as
// it was.
QString plainTitle(QString title)
{
    return title.remove(QLatin1Char('&'));
}

// Added to the tab's text only, never to the editor's title; the titles listed in questions and in
// the status bar stay free of it.
const QString kMarker = QStringLiteral(" *");

} // namespace

// The window and the layer must not be null, as both are used here without a test; the tab widget
// may be null, and then no page is ever built. The session is a child of the window and is
// destroyed with it.
zvoEditSession::zvoEditSession(QMainWindow *window, QTabWidget *tabs, zvoRemoteMessage *layer)
    : QObject(window)
    , m_window(window)
    , m_tabs(tabs)
    , m_layer(layer)
{
    setObjectName(QStringLiteral("EditSession"));
    // Each adopted page brings its own undo stack. The group passes undo and redo to the active
    // one, so the two menu actions serve whichever page is current.
    m_group = new QUndoGroup(this);

    // The "Edit" menu, before "Info" when the window has one.
    m_menu = new QMenu(tx(QT_TRANSLATE_NOOP("zvoEditing", "&Edit")), window);
    m_menu->setObjectName(QStringLiteral("menuEdit"));
    // Undo and redo name the step they act on ("&Undo Edit Volume"), in the
    // language loaded at the time.
    m_undo = new QAction(m_menu);
    m_undo->setObjectName(QStringLiteral("actionUndo"));
    // The signal connected below reports changes only, so the state at the start has to be read
    // once.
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
    // The text signals fire only when a step's name changes; without this call both actions would
    // have no text until the first edit.
    showUndoTexts();
    m_redo->setShortcuts({ QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y) });
    m_menu->addAction(m_undo);
    m_menu->addAction(m_redo);
    QMenuBar *bar = window->menuBar();
    QMenu *info = window->findChild<QMenu *>(QStringLiteral("menuInfo"));
    // The menu may exist somewhere below the window without being on the bar. It serves as the
    // anchor only when the bar really holds its action; otherwise the new menu goes to the end.
    if (info && bar->actions().contains(info->menuAction()))
        bar->insertMenu(info->menuAction(), m_menu);
    else
        bar->addMenu(m_menu);

    // "Programm": profile files, before the language menu.
    m_open = new QAction(this);
    m_open->setObjectName(QStringLiteral("actionOpenProfile"));
    m_open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(m_open, &QAction::triggered, this, &zvoEditSession::openFromMenu);
    m_save = new QAction(this);
    m_save->setObjectName(QStringLiteral("actionSaveProfile"));
    m_save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // The current page is looked up at each trigger, so one action serves all tabs. The false asks
    // for a plain save, which still turns into a question for a path when the page has no file.
    connect(m_save, &QAction::triggered, this, [this] {
        if (m_tabs && m_tabs->currentWidget())
            savePage(m_tabs->currentWidget(), false);
    });
    m_saveAs = new QAction(this);
    m_saveAs->setObjectName(QStringLiteral("actionSaveProfileAs"));
    m_saveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(m_saveAs, &QAction::triggered, this, [this] {
        if (m_tabs && m_tabs->currentWidget())
            savePage(m_tabs->currentWidget(), true);
    });
    retranslateFileActions();
    if (QMenu *program = window->findChild<QMenu *>(QStringLiteral("menuFile"))) {
        // All insertions use the same anchor, so they end up in the order they are made: open,
        // save, save as, separator, then the old first entry. In an empty menu the anchor is null,
        // which makes Qt append, and the order is the same.
        QAction *first = program->actions().isEmpty() ? nullptr : program->actions().first();
        program->insertAction(first, m_open);
        program->insertAction(first, m_save);
        program->insertAction(first, m_saveAs);
        program->insertSeparator(first);
    } else {
        // A shortcut works only while its action belongs to a widget, so without the menu the
        // window itself takes the actions.
        window->addAction(m_open);
        window->addAction(m_save);
        window->addAction(m_saveAs);
    }
    updateFileActions();

    // Created without a parent; the status bar takes it over when it is added.
    m_note = new QLabel;
    m_note->setObjectName(QStringLiteral("UnsavedNote"));
    m_note->hide();
    window->statusBar()->addPermanentWidget(m_note);

    connect(layer, &zvoRemoteMessage::profileReceived, this, &zvoEditSession::pageArrived);
    connect(layer, &zvoRemoteMessage::moduleTabsRemoved, this, [this] {
        // The pages have to be sorted out first, because the markers are drawn from the tabs that
        // remain.
        connectionEnded();
        showMarkers();
    });
    // A module answering decides about the pages kept from the last one.
    // Which module it is goes by its identity (serial number, place,
    // article), never by the article alone.
    connect(layer, &zvoRemoteMessage::articleNumberChanged, layer->keptProfiles(),
            [layer] { layer->keptProfiles()->moduleIdentified(layer->moduleIdentity()); });
    connect(layer->keptProfiles(), &zvoKeptProfiles::detached, this, &zvoEditSession::detach);
    connect(layer->keptProfiles(), &zvoKeptProfiles::moduleBack, this, [this](const QList<int> &numbers) {
        // Asked once the message that completed the reads is handled.
        if (!numbers.isEmpty())
            QTimer::singleShot(0, this, [this, numbers] { offerStore(numbers); });
    });
    // The guard runs confirmReplace, which may open a dialog, so the layer's call can block here
    // until the user answers.
    layer->setReplaceGuard([this](int index) { return confirmReplace(index); });
    // Connected after the kept profiles' own slot on the same signal, so with direct calls the
    // pages are detached first and get their send buttons while the flag is still false; this call
    // then enables them. A page detached later reads the flag as true, so both orders end alike.
    connect(layer, &zvoRemoteMessage::articleNumberChanged, this, [this] { setModuleConnected(true); });
    if (tabs) {
        connect(tabs, &QTabWidget::currentChanged, this, &zvoEditSession::followCurrentPage);
        connect(tabs, &QTabWidget::currentChanged, this, &zvoEditSession::updateFileActions);
    }
    // Needed to see the window's close event before the window handles it, see eventFilter.
    window->installEventFilter(this);
}

// Joins the verb and the step's name here instead of leaving it to Qt's own undo actions, so that
// the verb comes from this program's translations. With no step to act on, the verb stands alone
// without a trailing space.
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
        retranslateFileActions();
        // Pages from files and detached pages have this button; a page still waiting for its
        // module does not, hence the null test.
        for (QWidget *page : pagesWithoutModule())
            if (auto *send = page->findChild<QPushButton *>(QStringLiteral("sendtomodule")))
                send->setText(tx(QT_TRANSLATE_NOOP("zvoEditing", "Send to module…")));
        showUndoTexts();
        showMarkers();
    }
    return QObject::event(event);
}

static_assert(ZVO_PROFILE_COUNT == 6, "one module page per profile");

// Takes a number from 1 and answers null for one out of range, so callers may pass index + 1
// unchecked. The slots are guarded pointers: once a page is deleted its slot reads as null, and
// connectionEnded relies on that when it deletes pages without clearing their slots.
QWidget *zvoEditSession::modulePage(int number) const
{
    return number >= 1 && number <= ZVO_PROFILE_COUNT ? m_modulePages[number - 1].data() : nullptr;
}

// Gives 0 for a page in no slot, such as a file's page or a detached one. The test of page in the
// loop condition matters: a null page would otherwise equal the first empty slot and be reported
// as a profile.
int zvoEditSession::profileNumberOf(const QWidget *page) const
{
    for (int n = 1; page && n <= ZVO_PROFILE_COUNT; ++n)
        if (m_modulePages[n - 1] == page)
            return n;
    return 0;
}

// Goes from the layer's index to the profile number: index 2 is profile 3, which sits in slot 2.
zvoPageEditor *zvoEditSession::editorOf(int index) const
{
    return zvoPageEditor::of(modulePage(index + 1));
}

// The inverse of editorOf. A page bound to no profile gives 0 - 1 = -1, which callers test before
// they hand the index to the layer.
int zvoEditSession::indexOf(const zvoPageEditor *editor) const
{
    return editor ? profileNumberOf(editor->page()) - 1 : -1;
}

// Returns the edited pages in tab order. An empty list of indexes means no filter; with a filter,
// pages of index -1 (from files, or detached) drop out unless -1 is asked for.
QList<zvoPageEditor *> zvoEditSession::modifiedPages(const QList<int> &indexes) const
{
    QList<zvoPageEditor *> pages;
    if (!m_tabs)
        return pages;
    for (int i = 0; i < m_tabs->count(); ++i) {
        zvoPageEditor *editor = zvoPageEditor::of(m_tabs->widget(i));
        if (!editor)
            continue;
        // Brings the editor's modified state up to date before it is read; showMarkers reads the
        // same state without this step.
        editor->refreshState();
        if (editor->isModified() && (indexes.isEmpty() || indexes.contains(indexOf(editor))))
            pages << editor;
    }
    return pages;
}

// A profile of the module arrived (a read, an import, a restored backup):
// its page is built at the first arrival, refreshed at every later one.
void zvoEditSession::pageArrived(int profileNumber, const zvoProfile &profile)
{
    // A number outside 1 to ZVO_PROFILE_COUNT would index past the slots below, so it is turned
    // away first.
    if (profileNumber < 1 || profileNumber > ZVO_PROFILE_COUNT || !m_tabs)
        return;
    zvoProfilePage::Options options;
    options.mappers = layerMappers();
    options.testSlider = m_layer->testSliderOffered();
    options.supportMail = m_layer->configuration().supportMail;
    // The slider's value goes to the module's profile of its page.
    options.testSpeed = [this](int index, int value) {
        // The page is looked up when the slider moves, not captured when the page is built, so the
        // value goes to the page that holds the slot at that time.
        zvoProfilePage::applyTestSlider(modulePage(index + 1), index, value, m_layer);
    };
    QWidget *page = zvoProfilePage::buildProfileTab(m_tabs, modulePage(profileNumber), profileNumber - 1,
                                                    QStringLiteral("Map &%1").arg(profileNumber), profile,
                                                    m_layer->capabilities(), options);
    // Stored before anything else uses the page, since modulePage, and through it the slider
    // callback above, finds the page by this slot.
    m_modulePages[profileNumber - 1] = page;
    zvoPageEditor *editor = zvoPageEditor::of(page);
    if (!editor)
        return;
    // Runs at every arrival; adopt itself returns early for a page it has seen.
    adopt(editor);
    // The marker tells whether the page differs from what the module holds
    // (the document's, set by the module's answers only): a profile from a
    // file (an import, a restored backup) is not in the module until it is
    // stored.
    editor->setDocument(m_layer->profiles()->ensureDocument(profileNumber));
    if (!zvoProfilePage::isConnected(editor->page())) {
        // A page kept from before: its module is back.
        zvoProfilePage::setConnected(editor->page(), true);
        // keepWithoutModule put a close button on this tab. With its module back the page follows
        // the connection again, so the button is taken off.
        if (m_tabs) {
            const int at = m_tabs->indexOf(editor->page());
            if (at >= 0)
                m_tabs->tabBar()->setTabButton(at, QTabBar::RightSide, nullptr);
        }
    }
    // The tab may have become current while the page was being built, before its stack was in the
    // group, so the active stack is set again here.
    followCurrentPage();
    showMarkers();
}

void zvoEditSession::adopt(zvoPageEditor *editor)
{
    // Membership in the group marks a page as already adopted. Without this test, each read of the
    // profile would add the connections below once more, and one compare request would open
    // several dialogs.
    if (m_group->stacks().contains(editor->undoStack()))
        return;
    m_group->addStack(editor->undoStack());
    connect(editor, &zvoPageEditor::modifiedChanged, this, &zvoEditSession::showMarkers);
    // The message stays for 8000 ms, that is 8 seconds.
    connect(editor, &zvoPageEditor::statusMessage, m_window->statusBar(),
            [this](const QString &text) { m_window->statusBar()->showMessage(text, 8000); });
    connect(editor, &zvoPageEditor::compareFileRequested, this, [this, editor] {
        // When set, m_fileQuestion supplies the path in place of the dialog. Either way an empty
        // path means the user gave up. The captured editor is the sender of the signal, so it
        // exists whenever this runs.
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

// Makes the undo actions follow the tab. For a tab without an editor the group has no active
// stack, which disables undo and redo.
void zvoEditSession::followCurrentPage()
{
    zvoPageEditor *editor = m_tabs ? zvoPageEditor::of(m_tabs->currentWidget()) : nullptr;
    m_group->setActiveStack(editor ? editor->undoStack() : nullptr);
}

// Builds every tab text afresh from the editor's title, so marks never pile up over repeated
// calls. An edited page kept without its module goes from "Map &3" to "Map &3 *" and then to "Map
// &3 * (not connected)".
void zvoEditSession::showMarkers()
{
    if (!m_tabs)
        return;
    QStringList modified;
    for (int i = 0; i < m_tabs->count(); ++i) {
        const zvoPageEditor *editor = zvoPageEditor::of(m_tabs->widget(i));
        if (!editor)
            continue;
        QString text = editor->isModified() ? editor->title() + kMarker : editor->title();
        // A file's page also counts as not connected, since openProfileFile marks it so. It never
        // had a module to lose, so the suffix is left out for it.
        const bool filePage = editor->document() && editor->document()->isFileDocument();
        if (!filePage && !zvoProfilePage::isConnected(editor->page()))
            text = tx(QT_TRANSLATE_NOOP("zvoEditing", "%1 (not connected)")).arg(text);
        // Setting a tab's text makes the bar lay itself out again, so a text that has not changed
        // is left alone.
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

// Changes the caller's list: afterwards it holds only the editors that still exist, possibly none,
// and the caller must go on with that list and not with an earlier copy. When m_question is set it
// answers in place of the box and is given the titles only, not which kinds of saving are offered.
zvoEditSession::Answer zvoEditSession::ask(QList<zvoPageEditor *> &pages, bool saveToModuleOffered,
                                            bool saveFilesOffered)
{
    QStringList titles;
    for (const zvoPageEditor *editor : pages)
        titles << plainTitle(editor->title());
    // The question runs the event loop: a page may go meanwhile (the module
    // restarted and its pages were removed); it is no longer in `pages` then.
    const QList<QPointer<zvoPageEditor>> alive(pages.begin(), pages.end());
    const Answer answer = m_question ? m_question(titles) : askBox(titles, saveToModuleOffered, saveFilesOffered);
    // Refilled from the guarded pointers, in the same order, leaving out those that became null
    // during the question.
    pages.clear();
    for (const QPointer<zvoPageEditor> &editor : alive)
        if (editor)
            pages << editor;
    return answer;
}

// Offers one way to save at most, and the module goes before the files. With edits on both a
// connected page and a file's page, the button reads "Save to module", and eventFilter then saves
// the files as well. With neither on offer, only Discard and Cancel remain.
zvoEditSession::Answer zvoEditSession::askBox(const QStringList &titles, bool saveToModuleOffered,
                                               bool saveFilesOffered)
{
    QMessageBox box(m_window);
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(tx(QT_TRANSLATE_NOOP("zvoEditing", "Unsaved changes")));
    box.setText(tx(QT_TRANSLATE_NOOP("zvoEditing", "%1: the changes are not stored in the module. Store them first?"))
                    .arg(titles.join(QStringLiteral(", "))));
    // These stay null when the button is not offered. The checks after exec test for null first,
    // because the box may report no clicked button, and null would then equal null and pass for a
    // save.
    QPushButton *save = nullptr;
    QPushButton *saveFiles = nullptr;
    if (saveToModuleOffered) {
        save = box.addButton(tx(QT_TRANSLATE_NOOP("zvoEditing", "&Save to module")), QMessageBox::AcceptRole);
    } else if (saveFilesOffered) {
        box.setText(tx(QT_TRANSLATE_NOOP("zvoEditing", "%1: the changes are not saved. Save them first?"))
                        .arg(titles.join(QStringLiteral(", "))));
        saveFiles = box.addButton(tx(QT_TRANSLATE_NOOP("zvoEditing", "&Save")), QMessageBox::AcceptRole);
    } else {
        box.setText(tx(QT_TRANSLATE_NOOP("zvoEditing", "%1: the changes are not stored anywhere.")).arg(
            titles.join(QStringLiteral(", "))));
    }
    QPushButton *discard = box.addButton(tx(QT_TRANSLATE_NOOP("zvoEditing", "&Discard")), QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(tx(QT_TRANSLATE_NOOP("zvoEditing", "&Cancel")), QMessageBox::RejectRole);
    // Enter neither writes nor loses anything: the edits stay, the action waits.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (save && box.clickedButton() == save)
        return SaveToModule;
    if (saveFiles && box.clickedButton() == saveFiles)
        return SaveFiles;
    if (box.clickedButton() == discard)
        return Discard;
    // Escape and closing the box end up here too, so whatever is not a clear choice changes
    // nothing.
    return Cancel;
}

void zvoEditSession::saveToModule(const QList<zvoPageEditor *> &pages)
{
    // A store's box runs the event loop: a page may go meanwhile, or be kept
    // without its module, which then takes no store.
    const QList<QPointer<zvoPageEditor>> alive(pages.begin(), pages.end());
    for (const QPointer<zvoPageEditor> &editor : alive) {
        if (!editor || !zvoProfilePage::isConnected(editor->page()))
            continue;
        // Worked out for each page in turn: one that was detached during an earlier store now
        // gives -1 and is passed over.
        const int index = indexOf(editor);
        if (index >= 0)
            m_layer->uploadButton_pressed(index);
    }
}

// True means the profile at this index may be overwritten, either because its page has no edits or
// because the user has dealt with them. sendToModule asks this as well, before it loads a page
// into a module profile.
bool zvoEditSession::confirmReplace(int index)
{
    // The filter leaves one page at most, the one in this slot, so pages.first() below stands for
    // the whole list.
    QList<zvoPageEditor *> pages = modifiedPages({ index });
    if (pages.isEmpty())
        return true;
    // A page kept without its module cannot be stored first.
    switch (ask(pages, zvoProfilePage::isConnected(pages.first()->page()))) {
    case SaveToModule:
        saveToModule(pages);
        return true;
    case Discard:
        return true;
    // Counts as a refusal, the same as Cancel: the edits stay and the replacement does not take
    // place.
    case SaveFiles:
    case Cancel:
        break;
    }
    return false;
}

// True lets the caller end the connection now. False means either that the user cancelled or that
// the end is already arranged here, after the stores; in both cases the caller must not end it
// itself.
bool zvoEditSession::confirmEndOfConnection()
{
    // The pages of the module connected now; those without one stay.
    QList<zvoPageEditor *> pages = modifiedPages();
    // Runs backwards because removeAt moves the later entries down; going forwards, the entry
    // after a removed one would be skipped.
    for (int i = pages.size() - 1; i >= 0; --i)
        if (!zvoProfilePage::isConnected(pages.at(i)->page()))
            pages.removeAt(i);
    if (pages.isEmpty()) {
        m_userEnds = true;
        return true;
    }
    switch (ask(pages)) {
    case SaveToModule:
        // The connection ends once the stores have gone out.
        saveToModule(pages);
        // Set before closeRequested is emitted, since the end of the connection may arrive while
        // that signal is being handled, and connectionEnded reads the flag.
        m_userEnds = true;
        m_layer->requestClose();
        emit m_layer->closeRequested();
        return false;
    case Discard:
        m_userEnds = true;
        return true;
    case SaveFiles:
    case Cancel:
        break;
    }
    return false;
}

// Holds up the closing of the window while edits are unsaved. Wherever it returns true it has
// ignored the event as well: the return value keeps the event from the window, and ignoring it
// tells Qt that the close was refused.
bool zvoEditSession::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Close) {
        QList<zvoPageEditor *> pages = modifiedPages();
        // Gathered before the question, which needs them to choose its buttons. One connected page
        // or one file page among the edited ones is enough to set its flag.
        bool connected = false;
        bool files = false;
        for (const zvoPageEditor *editor : pages) {
            connected = connected || zvoProfilePage::isConnected(editor->page());
            files = files || (editor->document() && editor->document()->isFileDocument());
        }
        if (!pages.isEmpty()) {
            switch (ask(pages, connected, files)) {
            case SaveFiles:
                // The break leaves the switch, so the event goes on and the window closes. A save
                // that failed or was cancelled falls through to the refusal below.
                if (saveFiles(pages))
                    break;
                event->ignore();
                return true;
            case SaveToModule:
                // Files go first because saving them can still fail or be cancelled. The window
                // then stays open before any store has been sent to the module.
                if (!saveFiles(pages)) {
                    event->ignore();
                    return true;
                }
                saveToModule(pages);
                m_userEnds = true;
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

// ------------------------------------------------------- pages without a module

void zvoEditSession::connectionEnded()
{
    // Read and cleared at once, so that the flag speaks for this disconnect only. Were it left
    // set, the next unexpected loss would be taken for the user's wish and edited pages would be
    // thrown away.
    const bool byUser = m_userEnds;
    m_userEnds = false;
    setModuleConnected(false);
    zvoKeptProfiles *kept = m_layer->keptProfiles();
    QList<int> keep;
    // After a wanted end the list stays empty and every module page is deleted below. After a
    // loss, keep() names the profiles to hold for this module's identity: with 2 in the list, page
    // 2 stays and the other module pages go. Pages from files and detached pages sit in no slot,
    // so the loop does not touch them.
    if (byUser)
        kept->clear();
    else
        keep = kept->keep(m_layer->moduleIdentity());
    // The module's pages go, except those holding edits it has not stored.
    for (int n = 1; n <= ZVO_PROFILE_COUNT; ++n) {
        QWidget *page = modulePage(n);
        if (!page)
            continue;
        if (keep.contains(n))
            keepWithoutModule(page);
        else
            delete page;
    }
}

// Serves lost module pages and newly opened files alike: both are shown as not connected and can
// be closed by hand. The state is set even if the page has no tab; only the button needs one.
void zvoEditSession::keepWithoutModule(QWidget *page)
{
    zvoProfilePage::setConnected(page, false);
    if (!m_tabs)
        return;
    const int at = m_tabs->indexOf(page);
    if (at < 0)
        return;
    // Has no parent here; the tab bar takes it over in setTabButton.
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("ClosePage"));
    close->setAutoRaise(true);
    close->setText(QStringLiteral("\u00d7"));
    close->setToolTip(tx(QT_TRANSLATE_NOOP("zvoEditing", "Close this page")));
    // The button belongs to the tab bar and not to the page, so the page may be gone by the time
    // of a click.
    QPointer<QWidget> guarded(page);
    connect(close, &QToolButton::clicked, this, [this, guarded] {
        if (guarded)
            closePage(guarded);
    });
    m_tabs->tabBar()->setTabButton(at, QTabBar::RightSide, close);
}

// Tab order again. Covers pages waiting for their module, detached pages and pages from files, as
// all of them are marked not connected.
QList<QWidget *> zvoEditSession::pagesWithoutModule() const
{
    QList<QWidget *> pages;
    if (!m_tabs)
        return pages;
    for (int i = 0; i < m_tabs->count(); ++i)
        if (zvoPageEditor::of(m_tabs->widget(i)) && !zvoProfilePage::isConnected(m_tabs->widget(i)))
            pages << m_tabs->widget(i);
    return pages;
}

// Returns true only if the page was deleted. An edited page asks first, and every outcome other
// than Discard or a completed save keeps it open.
bool zvoEditSession::closePage(QWidget *page)
{
    zvoPageEditor *editor = zvoPageEditor::of(page);
    if (!editor)
        return false;
    editor->refreshState();
    if (editor->isModified()) {
        // a file's page can be saved to its file first
        const bool filePage = editor->document() && editor->document()->isFileDocument();
        QList<zvoPageEditor *> asked{ editor };
        const Answer answer = ask(asked, false, filePage);
        if (asked.isEmpty())
            return false;   // gone while asked
        // After SaveFiles the result of the save decides, so a failed or cancelled write keeps the
        // page. For the other answers only Discard lets the closing go on.
        if (answer == SaveFiles ? !saveFiles(asked) : answer != Discard)
            return false;   // kept
    }
    // A page still waiting for its module gives its profile up: the next
    // read shows what the module holds.
    const int index = indexOf(editor);
    if (index >= 0 && m_layer->keptProfiles()->isKept(index + 1)) {
        m_layer->keptProfiles()->drop(index + 1);
        // The editor lets go of the document before it is deleted in the next line; release()
        // hands it over, and it is this method's to delete.
        editor->setDocument(nullptr);
        delete m_layer->profiles()->release(index + 1);
    }
    delete page;
    showMarkers();
    return true;
}

// Another module answered: the pages kept for the one that went are bound
// to no module now; the new module's pages come beside them.
void zvoEditSession::detach(int number, zvoProfileDocument *document, const zvoDeviceIdentity &from)
{
    // Takes over the document it is given: it is deleted below if the page has no editor, and
    // otherwise becomes a child of the editor and is destroyed with it.
    QWidget *page = modulePage(number);
    zvoPageEditor *editor = zvoPageEditor::of(page);
    if (!editor) {
        delete document;
        return;
    }
    document->setParent(editor);
    // No longer the page of the module's profile: the next one is built anew.
    m_modulePages[number - 1] = nullptr;
    // The counter makes each name unique, TabKept_1, TabKept_2 and so on, so a detached page is
    // not mistaken for the new module's page of the same number.
    page->setObjectName(QStringLiteral("TabKept_%1").arg(++m_detachedPages));
    // Comes before the file buttons are wired to the page itself. With the layer's mappers still
    // attached, one click would act on the new module's profile as well as on this page.
    zvoProfilePage::unmap(page, layerMappers());
    wireFileButtons(page);
    addSendButton(page);
    // The module it came from, as the user tells it from others.
    QString origin = from.article;
    // The article alone serves when the identity is not known. A known module without an article
    // goes by its short text, and one with an article by its display text.
    if (from.isKnown())
        origin = origin.isEmpty() ? from.shortText() : from.displayText();
    // The origin becomes part of the title, so the markers and questions carry it too: a page "Map
    // &2" from a module shown as "A" is now "Map &2 (A)". With no origin to show, the title stays.
    editor->setTitle(origin.isEmpty() ? editor->title() : QStringLiteral("%1 (%2)").arg(editor->title(), origin));
    showMarkers();
}

// The same set connects a page in pageArrived and disconnects it in detach. A mapper used for
// building but left out here would stay connected to a detached page.
zvoProfilePage::Mappers zvoEditSession::layerMappers() const
{
    zvoProfilePage::Mappers mappers;
    mappers.test = m_layer->testMapper();
    mappers.upload = m_layer->uploadMapper();
    mappers.download = m_layer->downloadMapper();
    mappers.factoryDefaults = m_layer->factoryDefaultsMapper();
    mappers.fileImport = m_layer->importMapper();
    mappers.fileExport = m_layer->exportMapper();
    mappers.slider = m_layer->sliderMapper();
    return mappers;
}

// Does nothing if the page has no row to hold the button, or has the button already, so it may be
// called again.
void zvoEditSession::addSendButton(QWidget *page)
{
    auto *row = page->findChild<zvoWrappingRow *>();
    if (!row || page->findChild<QPushButton *>(QStringLiteral("sendtomodule")))
        return;
    auto *send = new QPushButton(tx(QT_TRANSLATE_NOOP("zvoEditing", "Send to module…")));
    send->setObjectName(QStringLiteral("sendtomodule"));
    // Takes the present state of the connection; later changes come through setModuleConnected.
    send->setEnabled(m_moduleConnected);
    QPointer<QWidget> guarded(page);
    connect(send, &QPushButton::clicked, this, [this, guarded] {
        if (guarded)
            sendToModule(guarded);
    });
    row->addWidget(send);
}

// Runs from a timer, after moduleBack has been handled, so the list may be out of date by then.
// Each number is checked again, and only connected pages that still hold edits are offered.
void zvoEditSession::offerStore(const QList<int> &numbers)
{
    QList<int> pending;
    QStringList titles;
    for (int n : numbers) {
        zvoPageEditor *editor = editorOf(n - 1);
        if (!editor || !zvoProfilePage::isConnected(editor->page()))
            continue;
        editor->refreshState();
        if (!editor->isModified())
            continue;
        pending << n;
        titles << plainTitle(editor->title());
    }
    if (pending.isEmpty())
        return;
    bool store = false;
    // When set, m_storeQuestion gives the answer in place of the box.
    if (m_storeQuestion) {
        store = m_storeQuestion(titles);
    } else {
        QMessageBox box(m_window);
        box.setIcon(QMessageBox::Question);
        box.setWindowTitle(tx(QT_TRANSLATE_NOOP("zvoEditing", "Unsaved changes")));
        box.setText(tx(QT_TRANSLATE_NOOP("zvoEditing",
                                          "The module is back. %1: the changes made before it went are not "
                                          "stored in it. Store them now?"))
                        .arg(titles.join(QStringLiteral(", "))));
        QPushButton *yes = box.addButton(tx(QT_TRANSLATE_NOOP("zvoEditing", "&Store")), QMessageBox::AcceptRole);
        QPushButton *no = box.addButton(tx(QT_TRANSLATE_NOOP("zvoEditing", "&Not now")), QMessageBox::RejectRole);
        // Enter writes nothing to the module; the edits stay on their pages.
        box.setDefaultButton(no);
        box.setEscapeButton(no);
        box.exec();
        store = box.clickedButton() == yes;
    }
    if (!store)
        return;
    // The list holds profile numbers and the layer wants indexes, so profile 1 is stored as index
    // 0.
    for (int n : qAsConst(pending))
        m_layer->uploadButton_pressed(n - 1);
}

// The file buttons of a page bound to no module act on its own document.
void zvoEditSession::wireFileButtons(QWidget *page)
{
    // To be called once per page: a second call would connect the lambdas again and run each click
    // twice. The editor is the context object of both connections, so they end with it and the
    // captured pointer is not used after its deletion.
    zvoPageEditor *editor = zvoPageEditor::of(page);
    if (!editor)
        return;
    if (auto *exportButton = page->findChild<QPushButton *>(QStringLiteral("fileexport")))
        connect(exportButton, &QPushButton::clicked, editor, [this, editor] { exportPage(editor); });
    if (auto *importButton = page->findChild<QPushButton *>(QStringLiteral("fileimport")))
        connect(importButton, &QPushButton::clicked, editor, [this, editor] { importIntoPage(editor); });
}

// Writes a copy of the page's profile and leaves its document alone, so the page keeps its marker
// and its own file. savePage is the one that ties a file's page to the path it wrote.
void zvoEditSession::exportPage(zvoPageEditor *editor)
{
    const QString title = zvoRemoteMessage::profileFileTitle(true);
    const QString answer = m_profileFileQuestion
        ? m_profileFileQuestion(true)
        : QFileDialog::getSaveFileName(m_tabs, title, QString(), zvoRemoteMessage::profileFileFilter());
    if (answer.isEmpty())
        return;
    // The name typed may be adjusted here, so the write and both messages use the resulting path
    // and not the answer.
    const QString path = zvoProfileFileName(answer);
    const zvoProfileFileStatus s = zvoWriteProfileFile(path, editor->profile());
    if (!s.ok()) {
        QMessageBox::warning(m_tabs, title,
                             QCoreApplication::translate("zvoRemoteMessage", "Fehler beim schreiben von %1:\n%2.")
                                 .arg(path, s.errorString));
        return;
    }
    m_window->statusBar()->showMessage(tx(QT_TRANSLATE_NOOP("zvoEditing", "%1 written to %2"))
                                           .arg(plainTitle(editor->title()), QDir::toNativeSeparators(path)),
                                       zvoRemoteMessage::kProfileFileStatusMs);
}

// Reads into a local profile first. A file that cannot be read or understood ends in a message,
// and the page keeps what it shows.
void zvoEditSession::importIntoPage(zvoPageEditor *editor)
{
    const QString title = zvoRemoteMessage::profileFileTitle(false);
    const QString path = m_profileFileQuestion
        ? m_profileFileQuestion(false)
        : QFileDialog::getOpenFileName(m_tabs, title, QString(), zvoRemoteMessage::profileFileFilter());
    if (path.isEmpty() || !editor->document())
        return;
    zvoProfile profile;
    const zvoProfileFileStatus s = zvoReadProfileFile(path, &profile);
    // Asked before ok() because only this case shows the system's error text; what is left after
    // it is a fault in the file's contents.
    if (s.isFileSystemError()) {
        QMessageBox::warning(m_tabs, title,
                             QCoreApplication::translate("zvoRemoteMessage", "Fehler beim lesen von %1:\n%2.")
                                 .arg(path, s.errorString));
        return;
    }
    if (!s.ok()) {
        QMessageBox::warning(m_tabs, title,
                             QCoreApplication::translate("zvoRemoteMessage", "Fehlerhafte oder inkompatible Datei!"));
        return;
    }
    // A file page keeps its own file: what is imported differs from it
    // until saved.
    if (editor->document()->isFileDocument())
        editor->document()->setProfile(profile);
    else
        editor->document()->load(profile, zvoProfileDocument::FromFile);
}

// ------------------------------------------------------------ profile files

namespace {

// In a tab's text a single ampersand marks a mnemonic and vanishes, so one in a file name is
// doubled: "A&B" is stored as "A&&B" and shown as "A&B".
QString fileTitle(const QString &path)
{
    return QFileInfo(path).fileName().replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

void zvoEditSession::retranslateFileActions()
{
    m_open->setText(tx(QT_TRANSLATE_NOOP("zvoEditing", "Open profile…")));
    m_save->setText(tx(QT_TRANSLATE_NOOP("zvoEditing", "Save")));
    m_saveAs->setText(tx(QT_TRANSLATE_NOOP("zvoEditing", "Save as…")));
}

// Plain saving needs a file to write to, so it is offered for a file's page only. Saving under a
// new name works for any page with an editor, a connected module's page included.
void zvoEditSession::updateFileActions()
{
    QWidget *current = m_tabs ? m_tabs->currentWidget() : nullptr;
    const zvoPageEditor *editor = zvoPageEditor::of(current);
    const bool filePage = editor && editor->document() && editor->document()->isFileDocument();
    m_save->setEnabled(filePage);
    m_saveAs->setEnabled(editor != nullptr);
}

// The flag is kept for buttons made later by addSendButton, and the loop brings the existing ones
// into line. A page without a document stays disabled, as sendToModule would refuse it.
void zvoEditSession::setModuleConnected(bool connected)
{
    m_moduleConnected = connected;
    for (QWidget *page : pagesWithoutModule()) {
        const zvoPageEditor *editor = zvoPageEditor::of(page);
        if (auto *send = page->findChild<QPushButton *>(QStringLiteral("sendtomodule")))
            send->setEnabled(connected && editor && editor->document());
    }
}

void zvoEditSession::openFromMenu()
{
    const QString path = m_profileFileQuestion
        ? m_profileFileQuestion(false)
        : QFileDialog::getOpenFileName(m_window, tx(QT_TRANSLATE_NOOP("zvoEditing", "Open profile")), QString(),
                                       zvoRemoteMessage::profileFileFilter());
    if (path.isEmpty())
        return;
    QString error;
    if (!openProfileFile(path, &error))
        QMessageBox::warning(m_window, tx(QT_TRANSLATE_NOOP("zvoEditing", "Open profile")), error);
}

// Returns the page showing the file, or null. The error text is filled in only when reading fails
// and only if the caller passed a place for it.
QWidget *zvoEditSession::openProfileFile(const QString &path, QString *error)
{
    if (!m_tabs)
        return nullptr;
    // The canonical path resolves links and relative parts, so one file reached by two paths is
    // recognised and its open page comes to the front, edits and all, without a second read. It is
    // empty for a file that does not exist, and the test for empty below keeps two missing files
    // from counting as the same.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (QWidget *page : pagesWithoutModule()) {
        const zvoPageEditor *editor = zvoPageEditor::of(page);
        const zvoProfileDocument *d = editor ? editor->document() : nullptr;
        if (d && d->isFileDocument() && !canonical.isEmpty()
            && QFileInfo(d->filePath()).canonicalFilePath() == canonical) {
            m_tabs->setCurrentWidget(page);
            return page;
        }
    }
    // Read as raw bytes rather than as a parsed profile, because the stamp further down is made
    // from exactly what was read here.
    QByteArray chain;
    const zvoProfileFileStatus s = zvoReadProfileFile(path, &chain);
    if (!s.ok()) {
        if (error)
            *error = s.isFileSystemError()
                ? QCoreApplication::translate("zvoRemoteMessage", "Fehler beim lesen von %1:\n%2.")
                      .arg(QDir::toNativeSeparators(path), s.errorString)
                : QCoreApplication::translate("zvoRemoteMessage", "Fehlerhafte oder inkompatible Datei!");
        return nullptr;
    }
    const zvoProfile profile = zvoParseProfileChain(chain);
    zvoProfilePage::Options options;
    options.supportMail = m_layer->configuration().supportMail;
    // Built under a name no module page has, then named as a file page.
    const int number = ++m_filePages;
    // The index is -1 - number: the first file gets -2, the second -3, so it meets neither the
    // module's indexes from 0 up nor the -1 for no index. Passing no existing page makes this
    // build a new one each time, and the options name no mappers, so the page's buttons do not
    // reach the layer.
    QWidget *page = zvoProfilePage::buildProfileTab(m_tabs, nullptr, -1 - number, fileTitle(path), profile,
                                                    zvoFileCapabilities(), options);
    if (!page)
        return nullptr;
    page->setObjectName(QStringLiteral("TabFILE_%1").arg(number));
    // The plots hold no more points than their maps' rules allow (the
    // engine-roar map: more entries than a profile is read with would not
    // come back from the file).
    zvoPageEditor *editor = zvoPageEditor::of(page);
    auto *document = zvoProfileDocument::forFile(path, profile, editor);
    // Records the file as it was read, for savePage to compare with before it overwrites.
    stampFile(document, path, zvoProfileFileBytes(chain));
    editor->setDocument(document);
    adopt(editor);
    keepWithoutModule(page);
    wireFileButtons(page);
    addSendButton(page);
    m_tabs->setCurrentWidget(page);
    // The tab change above sends no signal if the page was already current, for instance as the
    // first tab. The undo stack, and further down the file actions, are therefore set by direct
    // calls; the actions also depend on the document, which was attached only after the page was
    // built.
    followCurrentPage();
    showMarkers();
    updateFileActions();
    return page;
}

// Returns true only once the file is written; a cancelled question, a reload and a failed write
// all give false, and the callers then keep the page or the window open. A page not opened from a
// file always asks for a path and stays what it was: its document, title and marker do not change.
bool zvoEditSession::savePage(QWidget *page, bool saveAs)
{
    zvoPageEditor *editor = zvoPageEditor::of(page);
    if (!editor)
        return false;
    zvoProfileDocument *document = editor->document();
    const bool filePage = document && document->isFileDocument();
    // An empty path stands for "ask the user" in the steps below, both for saving under a new name
    // and for a page without a file.
    QString path = filePage && !saveAs ? document->filePath() : QString();
    // Another program may have written the file since this page read or
    // saved it: its contents are not replaced without asking.
    if (!path.isEmpty() && m_fileStamps.value(document).compare(path, kMaxProfileFileSize + 1) == zvoFileStamp::Changed) {
        switch (askChangedOnDisk(path)) {
        case DiskOverwrite:
            break;
        // Emptying the path leads into the file question below, as if saving under a new name had
        // been chosen from the start.
        case DiskSaveAs:
            path.clear();
            break;
        // The page now shows the file's contents and nothing was written. The false also stops a
        // closing that was waiting for this save, so the user sees the result first.
        case DiskReload:
            reloadFilePage(editor);
            return false;
        case DiskCancel:
            return false;
        }
    }
    if (path.isEmpty()) {
        const QString answer = m_profileFileQuestion
            ? m_profileFileQuestion(true)
            : QFileDialog::getSaveFileName(m_window, tx(QT_TRANSLATE_NOOP("zvoEditing", "Save profile as")),
                                           filePage ? document->filePath() : QString(),
                                           zvoRemoteMessage::profileFileFilter());
        if (answer.isEmpty())
            return false;
        path = zvoProfileFileName(answer);
    }
    // The bytes "File Export" writes: the page's profile as a chain.
    const zvoProfile profile = editor->profile();
    const zvoProfileFileStatus s = zvoWriteProfileFile(path, profile);
    if (!s.ok()) {
        QMessageBox::warning(m_window, zvoRemoteMessage::profileFileTitle(true),
                             QCoreApplication::translate("zvoRemoteMessage", "Fehler beim schreiben von %1:\n%2.")
                                 .arg(QDir::toNativeSeparators(path), s.errorString));
        return false;
    }
    // A file's page moves to the path just written: after saving one.x as two.x, its next plain
    // save goes to two.x and its tab says so.
    if (filePage) {
        QByteArray chain;
        // The stamp is built from the same profile that was written, not from reading the file
        // back, so a later change by another program is noticed at the next save.
        zvoBuildProfileChain(profile, chain);
        stampFile(document, path, zvoProfileFileBytes(chain));
        document->savedToFile(path);
        editor->setTitle(fileTitle(path));
    }
    m_window->statusBar()->showMessage(tx(QT_TRANSLATE_NOOP("zvoEditing", "%1 written to %2"))
                                           .arg(plainTitle(editor->title()), QDir::toNativeSeparators(path)),
                                       zvoRemoteMessage::kProfileFileStatusMs);
    showMarkers();
    return true;
}

// Called by savePage before anything is written. Cancel is both the default and the escape button,
// and any end without a clear choice counts as Cancel, so neither the file nor the page is lost by
// accident.
zvoEditSession::DiskAnswer zvoEditSession::askChangedOnDisk(const QString &path)
{
    QMessageBox box(m_window);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(tx(QT_TRANSLATE_NOOP("zvoEditing", "File changed")));
    box.setText(tx(QT_TRANSLATE_NOOP("zvoEditing", "%1 was changed by another program since this page read or "
                                                   "saved it."))
                    .arg(QDir::toNativeSeparators(path)));
    box.setInformativeText(tx(QT_TRANSLATE_NOOP("zvoEditing",
                                                "Reload shows the file as it is now (the changes on this page "
                                                "are lost). Overwrite replaces the file with this page. Save as "
                                                "writes this page to another file.")));
    QPushButton *reload = box.addButton(tx(QT_TRANSLATE_NOOP("zvoEditing", "&Reload")), QMessageBox::ActionRole);
    QPushButton *overwrite =
        box.addButton(tx(QT_TRANSLATE_NOOP("zvoEditing", "&Overwrite")), QMessageBox::DestructiveRole);
    QPushButton *saveAs = box.addButton(tx(QT_TRANSLATE_NOOP("zvoEditing", "Save &as…")), QMessageBox::ActionRole);
    QPushButton *cancel = box.addButton(tx(QT_TRANSLATE_NOOP("zvoEditing", "&Cancel")), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == reload)
        return DiskReload;
    if (box.clickedButton() == overwrite)
        return DiskOverwrite;
    if (box.clickedButton() == saveAs)
        return DiskSaveAs;
    return DiskCancel;
}

// Puts the file's present contents in place of the page's edits, without a question of its own;
// askChangedOnDisk has already warned of the loss. If reading fails, the page and its stamp stay
// as they were.
bool zvoEditSession::reloadFilePage(zvoPageEditor *editor)
{
    zvoProfileDocument *document = editor ? editor->document() : nullptr;
    if (!document || !document->isFileDocument())
        return false;
    const QString path = document->filePath();
    QByteArray chain;
    const zvoProfileFileStatus s = zvoReadProfileFile(path, &chain);
    if (!s.ok()) {
        QMessageBox::warning(m_window, zvoRemoteMessage::profileFileTitle(false),
                             s.isFileSystemError()
                                 ? QCoreApplication::translate("zvoRemoteMessage", "Fehler beim lesen von %1:\n%2.")
                                       .arg(QDir::toNativeSeparators(path), s.errorString)
                                 : QCoreApplication::translate("zvoRemoteMessage",
                                                               "Fehlerhafte oder inkompatible Datei!"));
        return false;
    }
    // Renewed from the bytes just read; with the old stamp the next save would report the same
    // change again.
    stampFile(document, path, zvoProfileFileBytes(chain));
    document->load(zvoParseProfileChain(chain), zvoProfileDocument::FromFile, path);
    m_window->statusBar()->showMessage(tx(QT_TRANSLATE_NOOP("zvoEditing", "%1 read again"))
                                           .arg(QDir::toNativeSeparators(path)),
                                       zvoRemoteMessage::kProfileFileStatusMs);
    showMarkers();
    return true;
}

// Notes what the file at this path holds as far as the document knows; called after each open,
// save and reload. A repeated call replaces the earlier stamp.
void zvoEditSession::stampFile(zvoProfileDocument *document, const QString &path, const QByteArray &bytes)
{
    // Connects once per document, at its first stamp, so the test has to come before the insert.
    // The entry must go with the document: a later one at the same address would otherwise inherit
    // its stamp. The lambda uses the pointer as a key only.
    if (!m_fileStamps.contains(document))
        connect(document, &QObject::destroyed, this, [this, document] { m_fileStamps.remove(document); });
    m_fileStamps.insert(document, zvoFileStamp::of(path, bytes));
}

// Stops at the first page whose save fails or is cancelled; those saved before it stay saved.
// Pages not opened from files are passed over, so a list without any file page gives true.
bool zvoEditSession::saveFiles(const QList<zvoPageEditor *> &pages)
{
    for (zvoPageEditor *editor : pages)
        if (editor->document() && editor->document()->isFileDocument() && !savePage(editor->page(), false))
            return false;
    return true;
}

// Copies the page's profile into one of the module's profiles and then stores or tests it there;
// the page itself stays as it is. Returns false if it stops before the layer is called: on a
// cancel, a missing target, a profile that does not fit, or edits the user wants to keep.
bool zvoEditSession::sendToModule(QWidget *page)
{
    zvoPageEditor *editor = zvoPageEditor::of(page);
    if (!editor || !m_moduleConnected)
        return false;
    int number = 1;
    bool store = false;
    // When set, m_sendQuestion fills in the number and the choice between storing and testing in
    // place of the dialog. What it returns is checked below like the dialog's answer.
    if (m_sendQuestion) {
        if (!m_sendQuestion(&number, &store))
            return false;
    } else {
        QDialog dialog(m_window);
        dialog.setWindowTitle(tx(QT_TRANSLATE_NOOP("zvoEditing", "Send to module")));
        auto *form = new QFormLayout(&dialog);
        auto *slots_ = new QComboBox;
        slots_->setObjectName(QStringLiteral("SendSlot"));
        for (int n = 1; n <= ZVO_PROFILE_COUNT; ++n)
            if (modulePage(n))
                slots_->addItem(tx(QT_TRANSLATE_NOOP("zvoEditing", "Profile %1")).arg(n), n);
        // The module it goes to, as the user tells it from others: the page
        // may hold another module's profile.
        auto *module = new QLabel(m_layer->moduleIdentity().displayText());
        module->setObjectName(QStringLiteral("SendModule"));
        form->addRow(tx(QT_TRANSLATE_NOOP("zvoEditing", "Module:")), module);
        form->addRow(tx(QT_TRANSLATE_NOOP("zvoEditing", "Into the module's &profile:")), slots_);
        auto *buttons = new QDialogButtonBox;
        QPushButton *test = buttons->addButton(tx(QT_TRANSLATE_NOOP("zvoEditing", "&Test")), QDialogButtonBox::AcceptRole);
        QPushButton *save = buttons->addButton(tx(QT_TRANSLATE_NOOP("zvoEditing", "&Save")), QDialogButtonBox::AcceptRole);
        // Enter writes nothing to the module.
        test->setAutoDefault(false);
        save->setAutoDefault(false);
        buttons->addButton(QDialogButtonBox::Cancel)->setDefault(true);
        // Test and Save both accept the dialog, so its result cannot tell them apart. The button
        // box emits clicked before accepted, so the button is noted by the time exec returns.
        QAbstractButton *clicked = nullptr;
        connect(buttons, &QDialogButtonBox::clicked, &dialog, [&](QAbstractButton *b) { clicked = b; });
        connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        form->addRow(buttons);
        // With no module page to choose, the dialog is not shown at all.
        if (slots_->count() == 0 || dialog.exec() != QDialog::Accepted || !clicked)
            return false;
        // The entry's data is the profile number, which can differ from its row: with only pages 1
        // and 4 present, the second row gives 4.
        number = slots_->currentData().toInt();
        store = clicked == save;
        Q_UNUSED(test)
    }
    const QString title = tx(QT_TRANSLATE_NOOP("zvoEditing", "Send to module"));
    // Checked again because the dialog ran the event loop, and the chosen page may have gone with
    // its module meanwhile.
    if (number < 1 || number > ZVO_PROFILE_COUNT || !modulePage(number))
        return false;
    zvoProfileDocument *source = editor->document();
    if (!source)
        return false;
    const zvoProfile profile = editor->profile();
    // What the module cannot take is named; nothing is cut.
    const QList<zvoFitProblem> problems = source->fit(m_layer->capabilities());
    if (!problems.isEmpty()) {
        QMessageBox::warning(m_window, title,
                             tx(QT_TRANSLATE_NOOP("zvoEditing", "Nothing was sent. The module cannot take "
                                                                "everything of %1:"))
                                     .arg(plainTitle(editor->title()))
                                 + QLatin1Char('\n') + zvoFitProblemLines(problems));
        return false;
    }
    // The target page may hold edits of its own; the user can store them first, discard them or
    // stop here.
    if (!confirmReplace(number - 1))
        return false;
    zvoProfileDocument *target = m_layer->profiles()->ensureDocument(number);
    if (!target)
        return false;
    // Must come before the call below, which passes only an index and so works on what the target
    // profile holds by then. Loaded as coming from a file, the profile counts as not yet in the
    // module, and its page is marked until a store succeeds.
    target->load(profile, zvoProfileDocument::FromFile);
    if (store)
        m_layer->uploadButton_pressed(number - 1);
    else
        m_layer->testButton_pressed(number - 1);
    return true;
}
