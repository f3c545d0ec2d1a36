// Profile backups in the window: the "Backups" entry of the program menu
// opens the list; a backup taken is noted in the status bar.
#include "backupsdialog.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "zvoprofilepage.h"
#include "zvoremotemessage.h"
#include "zvoeditsession.h"

#include <QAction>
#include <QMenu>

void MainWindow::setUpBackups()
{
    auto *action = new QAction(this);
    action->setObjectName(QStringLiteral("actionBackups"));
    // after the language menu, before the separator above "Exit"
    const QList<QAction *> entries = ui->menuFile->actions();
    const int language = entries.indexOf(ui->menuSprache->menuAction());
    ui->menuFile->insertAction(entries.value(language + 1, nullptr), action);
    retranslateBackups();
    connect(action, &QAction::triggered, this, [this] {
        BackupsDialog dialog(
            m_messages,
            [this](int index) {
                const auto *editing = findChild<zvoEditSession *>(QStringLiteral("EditSession"));
                return editing && editing->modulePage(index + 1) != nullptr;
            },
            this);
        dialog.exec();
    });
}

void MainWindow::retranslateBackups()
{
    if (auto *action = findChild<QAction *>(QStringLiteral("actionBackups")))
        action->setText(tr("&Backups..."));
}
