#ifndef ZVO_WRITERESULTS_H
#define ZVO_WRITERESULTS_H

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <cstdint>

// The box a write's confirmation gets: its kind, caption and text. `shown`
// is false when there is nothing to show.
struct zvoResultBox {
    enum Kind { Information, Warning, Critical };
    bool shown = false;
    int kind = Information;
    QString title;
    QString text;
};

// The results of the module's write confirmations. One click that sends
// several writes gets one box: the confirmations of the objects named in
// begin() are collected and shown together once all have come, one line per
// write with its text, as a critical box when one of them failed. A group
// still open when the next begins, or when it is finished by hand, is shown
// as it stands. A single confirmation outside a group gets the box of
// transferResult(). The texts keep the message layer's catalogue context.
class zvoWriteResults
{
    Q_DECLARE_TR_FUNCTIONS(zvoRemoteMessage)

public:
    // The caption of every transfer box ("Datatransfer to ECU").
    static QString transferTitle();

    // The box for one confirmation: `text3` for an applied write, `text5` for
    // a stored one, the error code for a refusal; nothing for other codes.
    // `result` holds the code and its two detail bytes.
    static zvoResultBox transferResult(const uint8_t *result, const QString &title, const QString &text3,
                                       const QString &text5);

    // Opens a group for `objectIds`; a group still open is finished as it
    // stands and its box returned.
    zvoResultBox begin(const QList<int> &objectIds);
    bool isPending() const { return !m_results.isEmpty(); }
    // Takes a write confirmation into the open group; false when the object
    // is not waited for there. `box` gets the group's box once it is complete.
    bool collectResult(int objectId, const uint8_t *result, const QString &text3, const QString &text5,
                       zvoResultBox *box);
    // A write the link gave up: `text` is its line; false when not waited for.
    bool collectFailure(int objectId, const QString &text, zvoResultBox *box);
    // Ends the group: with `whenComplete` only once every write has its
    // result. Nothing is shown for a group without any result.
    zvoResultBox finish(bool whenComplete);
    // Results that will not come any more (the connection ended).
    void clear() { m_results.clear(); }

    // The name a line of a group box gives object `objectId`.
    static QString label(int objectId);

private:
    struct Result {
        int objectId = 0;
        bool done = false;
        bool failed = false;
        QString text;
    };
    QList<Result> m_results;
};

#endif
