// Compiles the generated widget tree once, so that a broken mainwindow.ui
// fails in this library and not in every layer that includes it.
#include "ui_mainwindow.h"
