/*
 * Shows the stored profile backups in a table, has one profile of the chosen backup imported into
 * a page, and has a new backup written on request. reload() fills one row per element of m_entries
 * in the same order, so a row number is also an index into that list and the table must not be
 * sorted by itself. Selecting a row runs showSelection(), which fills the profile box and decides
 * whether restoring is possible; a change there moves the page box along. restore() then reads
 * row, profile and page back from the widgets. Profiles count from 1, pages from 0.
 */
#include "backupsdialog.h"
#include "ui_backupsdialog.h"

#include "zvoremotemessage.h"

#include <QDir>
#include <algorithm>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidgetItem>

BackupsDialog::BackupsDialog(zvoRemoteMessage *messages, const PageExists &pageExists, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_BackupsDialog)
    , m_messages(messages)
    , m_pageExists(pageExists)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("BackupsDialog"));
    // Date, reason and profile numbers are short and shown whole; the
    // module's name takes the room left and is elided (whole in its tool
    // tip), so no entry makes the dialog wider than the screen.
    QHeaderView *header = ui->backupList->horizontalHeader();
    // A stretched last section overrides its own resize mode, and the profile numbers would then
    // take room meant for the module's name.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Has to follow the call for the whole header, which would set this column back to its
    // contents' width.
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    ui->backupList->setTextElideMode(Qt::ElideMiddle);
    ui->backupList->setWordWrap(false);
    // "Back up now" beside "Close": the restore row alone fits 800 pixels.
    ui->buttonBox->addButton(ui->backUpButton, QDialogButtonBox::ActionRole);
    ui->profileBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ui->pageBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // With its horizontal size hint ignored, the label takes the width the layout gives it, and
    // elideFolderText() cuts the text to that width.
    ui->folderLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ui->folderLabel->setMinimumWidth(0);
    // Never larger than the screen's free area, 800 x 600 included.
    QScreen *screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect free = screen->availableGeometry();
        setMaximumSize(free.size());
        // Shrinks but never enlarges: with 800 x 600 free the limits are 720 x 540, and a dialog
        // already smaller keeps its size.
        resize(qMin(width(), free.width() * 9 / 10), qMin(height(), free.height() * 9 / 10));
    }
    connect(ui->backupList, &QTableWidget::itemSelectionChanged, this, &BackupsDialog::showSelection);
    connect(ui->profileBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        // the page of the same number, when there is one
        const int index = ui->pageBox->findData(ui->profileBox->currentData().toInt() - 1);
        // Profile 3 looks for page index 2. Clearing the profile box also comes here: its empty
        // data reads as 0, page -1 is not found, and the page box stays as it is.
        if (index >= 0)
            ui->pageBox->setCurrentIndex(index);
    });
    connect(ui->restoreButton, &QPushButton::clicked, this, &BackupsDialog::restore);
    connect(ui->backUpButton, &QPushButton::clicked, this, &BackupsDialog::backUpNow);
    // Runs after the connections, so that filling the profile box for the first row already picks
    // the matching page.
    reload();
}

BackupsDialog::~BackupsDialog()
{
    // The form object is no child of the dialog and has to be deleted here; the widgets it points
    // to belong to the dialog.
    delete ui;
}

QString BackupsDialog::reasonText(const QString &reason)
{
    if (reason == zvoProfileBackups::reasonStore())
        return tr("a store");
    if (reason == zvoProfileBackups::reasonFactoryDefaults())
        return tr("module factory defaults");
    if (reason == zvoProfileBackups::reasonProfileDefaults())
        return tr("profile factory defaults");
    if (reason == zvoProfileBackups::reasonFirmwareUpdate())
        return tr("a firmware update");
    if (zvoProfileBackups::isUserReason(reason))
        return tr("nothing: taken on request");
    // A reason without a text of its own is shown as it was stored.
    return reason;
}

QString BackupsDialog::moduleText(const zvoBackupEntry &entry)
{
    return entry.moduleIdentity().displayText();
}

bool BackupsDialog::isOtherModule(const zvoBackupEntry &entry, const zvoDeviceIdentity &connected)
{
    // One known side is enough to go on to the comparison. Another article also gives false, so a
    // caller that needs "own module" has to check the article first, as reload() does.
    if (entry.article != connected.article || (!entry.module.isKnown() && !connected.isKnown()))
        return false;
    return !zvoIdentity::isSame(entry.moduleIdentity(), connected);
}

void BackupsDialog::reload()
{
    m_entries = m_messages->backups().list();
    // The connected module's backups first, then the others of its article,
    // then the rest, each newest first.
    const zvoDeviceIdentity connected = m_messages->moduleIdentity();
    // Without a connected module's article there is nothing to group by, and the order of list()
    // stays.
    if (!connected.article.isEmpty()) {
        // Stable, so the order by date survives within each group. Example: X (other module, same
        // article), Y (other article), Z (own) becomes X, Z, Y here and Z, X, Y after the second
        // pass.
        const auto sameArticle = std::stable_partition(m_entries.begin(), m_entries.end(),
                                                       [&](const zvoBackupEntry &e) { return e.article == connected.article; });
        // Stops at sameArticle: isOtherModule() is false for another article, so over the whole
        // list those entries would move up among the module's own.
        std::stable_partition(m_entries.begin(), sameArticle,
                              [&](const zvoBackupEntry &e) { return !isOtherModule(e, connected); });
    }

    QTableWidget *list = ui->backupList;
    list->setRowCount(m_entries.size());
    for (int row = 0; row < m_entries.size(); ++row) {
        const zvoBackupEntry &e = m_entries.at(row);
        QStringList numbers;
        for (int n : e.profiles)
            numbers << QString::number(n);
        const QString when = e.created.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // A damaged entry keeps its row, but shows just its article and "damaged" in place of the
        // module and the reason.
        const QStringList cells{ when, e.isValid() ? moduleText(e) : e.article,
                                 e.isValid() ? reasonText(e.reason) : tr("damaged"),
                                 numbers.join(QStringLiteral(", ")) };
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells.at(column));
            item->setToolTip(cells.at(column));
            list->setItem(row, column, item);
        }
    }
    ui->pageBox->clear();
    // The item's data is the index from 0, its text counts from 1. Without a callback, or with no
    // page present, the box stays empty and showSelection() keeps restoring disabled.
    for (int index = 0; index < 6; ++index)
        if (m_pageExists && m_pageExists(index))
            ui->pageBox->addItem(QStringLiteral("Map %1").arg(index + 1), index);
    if (!m_entries.isEmpty())
        list->selectRow(0);
    ui->backUpButton->setEnabled(!m_messages->moduleProfiles().isEmpty());
    // Called directly as well, because an empty list, or a first row that was already selected,
    // need not send a selection change although the entries or pages may be new.
    showSelection();
}

void BackupsDialog::setFolderText(const QString &text)
{
    // The full text is kept because each resize elides afresh; cutting the label's shortened text
    // again could not bring back what was lost.
    m_folderText = text;
    ui->folderLabel->setToolTip(text);
    elideFolderText();
}

void BackupsDialog::elideFolderText()
{
    const QFontMetrics metrics = ui->folderLabel->fontMetrics();
    // A label not yet laid out may have next to no width; 40 pixels is the least the text is cut
    // to.
    const int width = qMax(ui->folderLabel->contentsRect().width(), 40);
    // Split first, so that a long path on one line does not cost the hint on the next.
    QStringList lines = m_folderText.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = metrics.elidedText(line, Qt::ElideMiddle, width);
    ui->folderLabel->setText(lines.join(QLatin1Char('\n')));
}

void BackupsDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    elideFolderText();
}

void BackupsDialog::showSelection()
{
    const int row = ui->backupList->currentRow();
    // The current row can remain set while nothing is selected, so the selection itself is checked
    // too.
    const bool selected = row >= 0 && row < m_entries.size() && !ui->backupList->selectedItems().isEmpty();
    ui->profileBox->clear();
    if (!selected) {
        setFolderText(m_entries.isEmpty() ? tr("No backups yet.") : QString());
        ui->restoreButton->setEnabled(false);
        return;
    }
    const zvoBackupEntry &e = m_entries.at(row);
    QString folder = e.isValid() ? QDir::toNativeSeparators(e.folder)
                                 : tr("%1: this backup cannot be used (%2).")
                                       .arg(QDir::toNativeSeparators(e.folder), e.error);
    if (e.isValid() && ui->pageBox->count() == 0)
        folder += QLatin1Char('\n') + tr("Connect to the module to restore a profile into its page.");
    setFolderText(folder);
    for (int n : e.profiles)
        ui->profileBox->addItem(tr("Profile %1").arg(n), n);
    // Needs a usable backup, a profile in it and a page to fill; restore() checks again before it
    // acts.
    ui->restoreButton->setEnabled(e.isValid() && ui->profileBox->count() > 0 && ui->pageBox->count() > 0);
}

void BackupsDialog::restore()
{
    const int row = ui->backupList->currentRow();
    if (row < 0 || row >= m_entries.size() || ui->pageBox->currentIndex() < 0)
        return;
    const zvoBackupEntry &e = m_entries.at(row);
    const int number = ui->profileBox->currentData().toInt();
    const int page = ui->pageBox->currentData().toInt();
    // An empty profile box yields number 0, which is turned away here unless the backup lists it.
    if (!e.isValid() || !e.profiles.contains(number))
        return;
    // A profile of another module of this article: only when the user
    // says so.
    if (isOtherModule(e, m_messages->moduleIdentity())) {
        QMessageBox box(QMessageBox::Question, tr("Restore"),
                        tr("This backup was taken from another module: %1. The connected module is %2.\n\n"
                           "Restore its profile %3 into the page anyway?")
                            .arg(moduleText(e), m_messages->moduleIdentity().displayText())
                            .arg(number),
                        QMessageBox::NoButton, this);
        QPushButton *restore = box.addButton(tr("&Restore"), QMessageBox::AcceptRole);
        QPushButton *cancel = box.addButton(tr("&Cancel"), QMessageBox::RejectRole);
        // Enter and Escape both end in Cancel, so a hasty key press does not put another module's
        // profile into the page.
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
        box.exec();
        if (box.clickedButton() != restore)
            return;
    }
    // As a file import: unsaved edits of the page are asked about first, the
    // file is checked, the page filled, nothing sent.
    if (!m_messages->mayReplacePage(page))
        return;
    // Source and target are independent: profile 2 restored into "Map 5" passes page 4 and the
    // file of profile 2.
    m_messages->importProfileFile(page, e.profileFile(number));
}

void BackupsDialog::backUpNow()
{
    // Written even when the last backup of this connection holds the same:
    // the user asked for one that stays.
    if (m_messages->backUpModuleProfiles(zvoProfileBackups::reasonUser()))
        reload();
}
