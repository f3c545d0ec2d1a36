// A JSON Schema (draft 7) checker for the parts the command line's schema
// uses: $ref into "definitions", type, enum, required, properties,
// additionalProperties, items, minimum, maximum, pattern and oneOf. Anything
// else in a schema is reported, so the schema cannot silently ask for more
// than is checked.
#ifndef ZVO_TEST_JSONSCHEMA_H
#define ZVO_TEST_JSONSCHEMA_H

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <cmath>

// Checks a value by recursion: the public check() starts at the root schema with path "$", and the
// private one compares one value with one schema object, then calls itself for array elements,
// object fields and the branches of oneOf. Each call first lets resolve() replace a $ref by its
// definition, which is looked up in the root schema, so the root is kept as a member. Problems go
// into one list handed down by reference, except that each oneOf branch gets its own. Checking
// changes no member, so one object can check many values.
class JsonSchema
{
public:
    explicit JsonSchema(const QJsonObject &root) : m_root(root) {}

    // What does not match, one line each (path: problem); empty when all does.
    QStringList check(const QJsonValue &value) const
    {
        QStringList problems;
        check(value, m_root, QStringLiteral("$"), problems);
        return problems;
    }

private:
    static QString typeOf(const QJsonValue &v)
    {
        switch (v.type()) {
        case QJsonValue::Null: return QStringLiteral("null");
        case QJsonValue::Bool: return QStringLiteral("boolean");
        // JSON has one number type, so the value decides: 3.0 is an "integer", 2.5 a "number".
        // Infinity equals its own floor, hence the isfinite test.
        case QJsonValue::Double: {
            const double d = v.toDouble();
            return std::isfinite(d) && std::floor(d) == d ? QStringLiteral("integer") : QStringLiteral("number");
        }
        case QJsonValue::String: return QStringLiteral("string");
        case QJsonValue::Array: return QStringLiteral("array");
        case QJsonValue::Object: return QStringLiteral("object");
        default: return QStringLiteral("undefined");
        }
    }

    // Works one way only: an integer passes where a number is wanted, but 2.5 does not pass where
    // an integer is wanted.
    static bool typeMatches(const QString &actual, const QString &wanted)
    {
        return actual == wanted || (wanted == QLatin1String("number") && actual == QLatin1String("integer"));
    }

    QJsonObject resolve(const QJsonObject &schema, QStringList &problems, const QString &path) const
    {
        // The definition replaces the whole schema object, so keywords standing beside $ref have
        // no effect.
        if (!schema.contains(QStringLiteral("$ref")))
            return schema;
        const QString ref = schema.value(QStringLiteral("$ref")).toString();
        const QString prefix = QStringLiteral("#/definitions/");
        if (!ref.startsWith(prefix)) {
            problems << path + QStringLiteral(": unsupported $ref ") + ref;
            // An empty schema asks for nothing, so the caller runs on without follow-up complaints
            // about the same value.
            return QJsonObject();
        }
        // The rest of the reference is taken as one key: "#/definitions/port" looks up "port".
        const QJsonValue target =
            m_root.value(QStringLiteral("definitions")).toObject().value(ref.mid(prefix.size()));
        if (!target.isObject())
            problems << path + QStringLiteral(": $ref to nothing: ") + ref;
        return target.toObject();
    }

    void check(const QJsonValue &value, const QJsonObject &given, const QString &path, QStringList &problems) const
    {
        // "$schema", "$id", "title" and "definitions" are listed only so that they are not
        // reported; they put no condition on the value. A keyword added here needs its check below
        // as well.
        static const QSet<QString> known{ QStringLiteral("$schema"),    QStringLiteral("$id"),
                                          QStringLiteral("title"),      QStringLiteral("definitions"),
                                          QStringLiteral("$ref"),       QStringLiteral("type"),
                                          QStringLiteral("enum"),       QStringLiteral("required"),
                                          QStringLiteral("properties"), QStringLiteral("additionalProperties"),
                                          QStringLiteral("items"),      QStringLiteral("minimum"),
                                          QStringLiteral("maximum"),    QStringLiteral("pattern"),
                                          QStringLiteral("oneOf") };
        const QJsonObject schema = resolve(given, problems, path);
        for (const QString &key : schema.keys())
            if (!known.contains(key))
                problems << path + QStringLiteral(": the schema uses \"%1\", which this checker does not know").arg(key);
        const QString actual = typeOf(value);
        // "type" may be one name or an array of names, of which one has to fit.
        if (schema.contains(QStringLiteral("type"))) {
            const QJsonValue t = schema.value(QStringLiteral("type"));
            QStringList wanted;
            if (t.isArray()) {
                for (const QJsonValue &w : t.toArray())
                    wanted << w.toString();
            } else {
                wanted << t.toString();
            }
            bool ok = false;
            for (const QString &w : wanted)
                ok = ok || typeMatches(actual, w);
            if (!ok) {
                problems << path + QStringLiteral(": %1 where %2 belongs").arg(actual, wanted.join(QLatin1Char('|')));
                // With the wrong type the remaining checks would only add noise about the same
                // value.
                return;
            }
        }
        // Compares JSON values, not their text: the string "1" is not found in a list holding the
        // number 1.
        if (schema.contains(QStringLiteral("enum")) && !schema.value(QStringLiteral("enum")).toArray().contains(value))
            problems << path + QStringLiteral(": a value not in the list");
        if (schema.contains(QStringLiteral("oneOf"))) {
            int matching = 0;
            for (const QJsonValue &alternative : schema.value(QStringLiteral("oneOf")).toArray()) {
                // A branch that does not fit is normal here, so its problems are only counted as
                // "no match" and then dropped. Two fitting branches are as wrong as none.
                QStringList none;
                check(value, alternative.toObject(), path, none);
                matching += none.isEmpty() ? 1 : 0;
            }
            if (matching != 1)
                problems << path + QStringLiteral(": matches %1 of the alternatives, not one").arg(matching);
        }
        // Both limits are inclusive: with minimum 1, the value 1 passes and 0.5 does not.
        if (value.isDouble()) {
            if (schema.contains(QStringLiteral("minimum")) && value.toDouble() < schema.value(QStringLiteral("minimum")).toDouble())
                problems << path + QStringLiteral(": below the minimum");
            if (schema.contains(QStringLiteral("maximum")) && value.toDouble() > schema.value(QStringLiteral("maximum")).toDouble())
                problems << path + QStringLiteral(": above the maximum");
        }
        // The pattern may match anywhere in the string: "b" accepts "abc". A schema that means the
        // whole string has to anchor it with ^ and $.
        if (value.isString() && schema.contains(QStringLiteral("pattern"))
            && !QRegularExpression(schema.value(QStringLiteral("pattern")).toString()).match(value.toString()).hasMatch())
            problems << path + QStringLiteral(": \"%1\" does not match the pattern").arg(value.toString());
        if (value.isArray() && schema.contains(QStringLiteral("items"))) {
            const QJsonArray items = value.toArray();
            for (int i = 0; i < items.size(); ++i)
                check(items.at(i), schema.value(QStringLiteral("items")).toObject(),
                      path + QStringLiteral("[%1]").arg(i), problems);
        }
        if (value.isObject()) {
            const QJsonObject object = value.toObject();
            // Without "required" the value is undefined and toArray() gives an empty array, so
            // nothing is demanded.
            for (const QJsonValue &r : schema.value(QStringLiteral("required")).toArray())
                if (!object.contains(r.toString()))
                    problems << path + QStringLiteral(": \"%1\" is missing").arg(r.toString());
            const QJsonObject properties = schema.value(QStringLiteral("properties")).toObject();
            const QJsonValue additional = schema.value(QStringLiteral("additionalProperties"));
            // A field named in "properties" is checked by that schema alone. For others
            // "additionalProperties" decides: false rejects them, an object is their schema, and
            // true or no entry lets them pass. Paths grow on the way, as in "$.ports[2].name".
            for (auto it = object.begin(); it != object.end(); ++it) {
                const QString at = path + QLatin1Char('.') + it.key();
                if (properties.contains(it.key()))
                    check(it.value(), properties.value(it.key()).toObject(), at, problems);
                else if (additional.isBool() && !additional.toBool())
                    problems << at + QStringLiteral(": a field the schema does not have");
                else if (additional.isObject())
                    check(it.value(), additional.toObject(), at, problems);
            }
        }
    }

    QJsonObject m_root;
};

#endif
