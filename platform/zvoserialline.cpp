/*
 * Raises DTR, clearing the port's error on failure only when the operation is unsupported.
 */
#include "zvoserialline.h"

#include <QSerialPort>

namespace zvoDevices {

bool raiseDataTerminalReady(QSerialPort &port)
{
    if (port.setDataTerminalReady(true))
        return true;
    if (port.error() == QSerialPort::UnsupportedOperationError)
        port.clearError();
    return false;
}

} // namespace zvoDevices
