#include "zvoeditsession.h"

#include "serial_object.h"
#include "zvo_protocol.h"
#include "zvopageeditor.h"
#include "zvoprofilepage.h"
#include "zvoremotemessage.h"
#include "zvoprofilefile.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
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
    connect(layer, &zvoRemoteMessage::moduleTabsRemoved, this, [this] {
        connectionEnded();
        showMarkers();
        if (m_quitAfterDisconnect) {
            m_quitAfterDisconnect = false;
            QTimer::singleShot(0, m_window, &QWidget::close);
        }
    });
    // A module answering decides about the pages kept from the last one.
    connect(layer, &zvoRemoteMessage::articleNumberChanged, layer->keptProfiles(),
            &zvoKeptProfiles::moduleIdentified);
    connect(layer->keptProfiles(), &zvoKeptProfiles::detached, this, &zvoEditSession::detach);
    connect(layer->keptProfiles(), &zvoKeptProfiles::moduleBack, this, [this](const QList<int> &numbers) {
        // Asked once the message that completed the reads is handled.
        if (!numbers.isEmpty())
            QTimer::singleShot(0, this, [this, numbers] { offerStore(numbers); });
    });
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
    if (!zvoProfilePage::isConnected(editor->page())) {
        // A page kept from before: its module is back.
        zvoProfilePage::setConnected(editor->page(), true);
        if (m_tabs) {
            const int at = m_tabs->indexOf(editor->page());
            if (at >= 0)
                m_tabs->tabBar()->setTabButton(at, QTabBar::RightSide, nullptr);
        }
    }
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
        QString text = editor->isModified() ? editor->title() + kMarker : editor->title();
        if (!zvoProfilePage::isConnected(editor->page()))
            text = tx(QT_TRANSLATE_NOOP("zvoEditing", "%1 (not connected)")).arg(text);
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

zvoEditSession::Answer zvoEditSession::ask(const QList<zvoPageEditor *> &pages, bool saveToModuleOffered)
{
    QStringList titles;
    for (const zvoPageEditor *editor : pages)
        titles << plainTitle(editor->title());
    if (m_question)
        return m_question(titles);
    QMessageBox box(m_window);
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(tx(QT_TRANSLATE_NOOP("zvoEditing", "Unsaved changes")));
    box.setText(tx(QT_TRANSLATE_NOOP("zvoEditing", "%1: the changes are not stored in the module. Store them first?"))
                    .arg(titles.join(QStringLiteral(", "))));
    QPushButton *save = nullptr;
    if (saveToModuleOffered) {
        save = box.addButton(tx(QT_TRANSLATE_NOOP("zvoEditing", "&Save to module")), QMessageBox::AcceptRole);
    } else {
        box.setText(tx(QT_TRANSLATE_NOOP("zvoEditing", "%1: the changes are not stored anywhere.")).arg(
            titles.join(QStringLiteral(", "))));
    }
    QPushButton *discard = box.addButton(tx(QT_TRANSLATE_NOOP("zvoEditing", "&Discard")), QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(tx(QT_TRANSLATE_NOOP("zvoEditing", "&Cancel")), QMessageBox::RejectRole);
    box.setDefaultButton(save ? save : cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (save && box.clickedButton() == save)
        return SaveToModule;
    if (box.clickedButton() == discard)
        return Discard;
    return Cancel;
}

void zvoEditSession::saveToModule(const QList<zvoPageEditor *> &pages)
{
    for (const zvoPageEditor *editor : pages) {
        const int index = indexOf(editor);
        if (index >= 0)
            m_layer->uploadButton_pressed(index);
    }
}

bool zvoEditSession::confirmReplace(int index)
{
    const QList<zvoPageEditor *> pages = modifiedPages({ index });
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
    // The pages of the module connected now; those without one stay.
    QList<zvoPageEditor *> pages = modifiedPages();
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
        m_userEnds = true;
        m_layer->setCloseAfterSend(true);
        emit m_layer->closeRequested();
        return false;
    case Discard:
        m_userEnds = true;
        return true;
    case Cancel:
        break;
    }
    return false;
}

bool zvoEditSession::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Close) {
        const QList<zvoPageEditor *> pages = modifiedPages();
        bool connected = false;
        for (const zvoPageEditor *editor : pages)
            connected = connected || zvoProfilePage::isConnected(editor->page());
        if (!pages.isEmpty()) {
            switch (ask(pages, connected)) {
            case SaveToModule:
                saveToModule(pages);
                m_userEnds = true;
                m_quitAfterDisconnect = true;
                m_layer->setCloseAfterSend(true);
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
    const bool byUser = m_userEnds;
    m_userEnds = false;
    zvoKeptProfiles *kept = m_layer->keptProfiles();
    QList<int> keep;
    if (byUser)
        kept->clear();
    else
        keep = kept->keep(m_layer->articleNumber());
    // The module's pages go, except those holding edits it has not stored.
    for (int n = 1; n <= ZVO_PROFILE_COUNT; ++n) {
        QWidget *page = zvoProfilePage::findPage(m_tabs, n - 1);
        if (!page)
            continue;
        if (keep.contains(n))
            keepWithoutModule(page);
        else
            delete page;
    }
}

void zvoEditSession::keepWithoutModule(QWidget *page)
{
    zvoProfilePage::setConnected(page, false);
    if (!m_tabs)
        return;
    const int at = m_tabs->indexOf(page);
    if (at < 0)
        return;
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("ClosePage"));
    close->setAutoRaise(true);
    close->setText(QStringLiteral("\u00d7"));
    close->setToolTip(tx(QT_TRANSLATE_NOOP("zvoEditing", "Close this page")));
    QPointer<QWidget> guarded(page);
    connect(close, &QToolButton::clicked, this, [this, guarded] {
        if (guarded)
            closePage(guarded);
    });
    m_tabs->tabBar()->setTabButton(at, QTabBar::RightSide, close);
}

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

bool zvoEditSession::closePage(QWidget *page)
{
    zvoPageEditor *editor = zvoPageEditor::of(page);
    if (!editor)
        return false;
    editor->refreshState();
    if (editor->isModified() && ask({ editor }, false) != Discard)
        return false;
    // A page still waiting for its module gives its profile up: the next
    // read shows what the module holds.
    const int index = indexOf(editor);
    if (index >= 0 && m_layer->keptProfiles()->isKept(index + 1)) {
        m_layer->keptProfiles()->drop(index + 1);
        editor->setDocument(nullptr);
        delete m_layer->profiles()->release(index + 1);
    }
    delete page;
    showMarkers();
    return true;
}

// Another module answered: the pages kept for the one that went are bound
// to no module now; the new module's pages come beside them.
void zvoEditSession::detach(int number, zvoProfileDocument *document, const QString &article)
{
    QWidget *page = zvoProfilePage::findPage(m_tabs, number - 1);
    zvoPageEditor *editor = zvoPageEditor::of(page);
    if (!editor) {
        delete document;
        return;
    }
    document->setParent(editor);
    page->setObjectName(QStringLiteral("TabKept_%1").arg(++m_detachedPages));
    zvoProfilePage::Mappers mappers;
    mappers.test = m_layer->testMapper();
    mappers.upload = m_layer->uploadMapper();
    mappers.download = m_layer->downloadMapper();
    mappers.factoryDefaults = m_layer->factoryDefaultsMapper();
    mappers.fileImport = m_layer->importMapper();
    mappers.fileExport = m_layer->exportMapper();
    mappers.slider = m_layer->sliderMapper();
    zvoProfilePage::unmap(page, mappers);
    wireFileButtons(page);
    editor->setTitle(article.isEmpty() ? editor->title() : QStringLiteral("%1 (%2)").arg(editor->title(), article));
    showMarkers();
}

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
        box.setDefaultButton(yes);
        box.setEscapeButton(no);
        box.exec();
        store = box.clickedButton() == yes;
    }
    if (!store)
        return;
    for (int n : qAsConst(pending))
        m_layer->uploadButton_pressed(n - 1);
}

// The file buttons of a page bound to no module act on its own document.
void zvoEditSession::wireFileButtons(QWidget *page)
{
    zvoPageEditor *editor = zvoPageEditor::of(page);
    if (!editor)
        return;
    if (auto *exportButton = page->findChild<QPushButton *>(QStringLiteral("fileexport")))
        connect(exportButton, &QPushButton::clicked, editor, [this, editor] { exportPage(editor); });
    if (auto *importButton = page->findChild<QPushButton *>(QStringLiteral("fileimport")))
        connect(importButton, &QPushButton::clicked, editor, [this, editor] { importIntoPage(editor); });
}

void zvoEditSession::exportPage(zvoPageEditor *editor)
{
    const QString title = zvoRemoteMessage::profileFileTitle(true);
    const QString answer = m_profileFileQuestion
        ? m_profileFileQuestion(true)
        : QFileDialog::getSaveFileName(m_tabs, title, QString(), zvoRemoteMessage::profileFileFilter());
    if (answer.isEmpty())
        return;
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
    editor->document()->load(profile, zvoProfileDocument::FromFile);
}
