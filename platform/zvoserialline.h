// Serial-line details that differ between kinds of port.
#ifndef ZVOSERIALLINE_H
#define ZVOSERIALLINE_H

class QSerialPort;

namespace zvoDevices {

// Raises data-terminal-ready on an open port. A line without modem-control
// signals (a pseudo-terminal, as the module emulator offers) refuses this
// with QSerialPort::UnsupportedOperationError; that does not make the
// connection unusable, so that error is cleared again and the port stays
// error-free. Returns whether the line now carries DTR.
bool raiseDataTerminalReady(QSerialPort &port);

} // namespace zvoDevices

#endif
