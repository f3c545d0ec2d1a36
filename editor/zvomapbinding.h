// One map of a profile document as its views edit it. The document owns the
// points; the plot and the point table only show them and ask for changes:
//  - the plot's requests (add, move, remove a point) and the table's typed
//    points go into the document's map under the map's rules
//    (zvoMovedPoint, zvoInsertedPointIndex, zvoMayRemovePoint);
//  - everything from a mouse press to its release is one edit; a typed
//    point, an inserted or a removed row is one edit; `edited` tells the
//    map before and after it (the page's history makes it a step);
//  - whenever the document's map changes, by whatever means, the plot shows
//    it and `mapChanged` tells the table.
// Nothing is read back from the plot.
#ifndef ZVO_EDITOR_ZVOMAPBINDING_H
#define ZVO_EDITOR_ZVOMAPBINDING_H

#include "zvopointoperations.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QVector>

class zvoProfileDocument;

namespace Interactive {
class QInteractivePlot;
}

class zvoMapBinding : public QObject
{
    Q_OBJECT

public:
    // Binds `plot` (may be null: a table alone) to map `mapType` of the
    // document set later, under `rules`.
    zvoMapBinding(Interactive::QInteractivePlot *plot, int mapType, const zvoPointRules &rules,
                  QObject *parent = nullptr);

    // The document edited; null edits nothing (the plot keeps what it shows).
    void setDocument(zvoProfileDocument *document);
    zvoProfileDocument *document() const;

    int mapType() const { return m_type; }
    const zvoPointRules &rules() const { return m_rules; }
    Interactive::QInteractivePlot *plot() const;

    // The document's map (empty without a document).
    QMap<double, double> map() const;
    QVector<QPointF> points() const;
    int pointCount() const;
    QPointF pointAt(int index) const;

    // Single edits, each one edit: whether the map changed; the index of
    // the inserted point or -1.
    bool movePoint(int index, double x, double y);
    int insertPoint(double x, double y);
    bool removePoint(int index);
    // Sets the map as it is asked for, one edit (nothing held to rules).
    void setMap(const QMap<double, double> &map);

    // A mouse gesture has changed the map and is not finished yet: its
    // changes are in the document, its edit is told at the release.
    bool isEditing() const { return m_open; }

signals:
    // The document's map changed (an edit, undo, a read, another document).
    void mapChanged();
    // One finished edit that changed the map.
    void edited(int mapType, const QMap<double, double> &before, const QMap<double, double> &after);

private:
    // The plot's requests.
    void requestMove(int index, double x, double y);
    void requestAdd(double x, double y);
    void requestRemove(int index);
    void finishEdit();
    // Puts `map` into the document as part of the edit open (opening one).
    void write(const QMap<double, double> &map);
    void documentChanged(quint32 mapTypes);
    void show();

    QPointer<Interactive::QInteractivePlot> m_plot;
    QPointer<zvoProfileDocument> m_document;
    int m_type;
    zvoPointRules m_rules;
    bool m_open = false;
    QMap<double, double> m_before;
};

#endif
