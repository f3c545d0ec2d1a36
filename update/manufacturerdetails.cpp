/*
 * Keeps a table of volume labels with their firmware file names, and remembers the row of the last
 * label looked up so its file name can be asked for.
 */
#include "manufacturerdetails.h"

manufacturerDetails::manufacturerDetails(QObject *parent)
    : QObject(parent)
{
    rows << qMakePair(QStringLiteral("ZELVANOFLSH"), QStringLiteral("/firmware.zvo"))
         << qMakePair(QStringLiteral("QUILLONXDRV"), QStringLiteral("/firmware.qlx"))
         << qMakePair(QStringLiteral("MIRSAVOLTRA"), QStringLiteral("/firmware.bin"));
}

bool manufacturerDetails::matchLabel(const QString &name)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).first == name) {
            selected = i;
            return true;
        }
    }
    // NoRow lies past the end of the table, so firmwareFileName() returns a null string.
    selected = NoRow;
    return false;
}

QString manufacturerDetails::firmwareFileName() const
{
    if (selected < 0 || selected >= rows.size())
        return QString();
    return rows.at(selected).second;
}
