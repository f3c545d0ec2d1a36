// Profile backups in the window: the "Backups" menu entry and its dialog.
#include "mainwindow.h"

void MainWindow::setUpBackups()
{
}
