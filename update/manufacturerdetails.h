#ifndef MANUFACTURERDETAILS_H
#define MANUFACTURERDETAILS_H

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

// The module brands that share the update procedure: the volume label of
// each brand's update drive and the firmware file expected in its root.
// matchLabel() selects the row of a drive that was found; firmwareFileName()
// then names the file to replace on it.
class manufacturerDetails : public QObject
{
    Q_OBJECT

public:
    explicit manufacturerDetails(QObject *parent = nullptr);

    // Selects the first row whose label equals name exactly; false and no
    // selection when none does.
    bool matchLabel(const QString &name);
    // File name of the selected row, beginning with "/"; null when the last
    // matchLabel() found nothing.
    QString firmwareFileName() const;

private:
    static constexpr int NoRow = 255;

    QList<QPair<QString, QString>> rows;
    int selected = 0;
};

#endif // MANUFACTURERDETAILS_H
