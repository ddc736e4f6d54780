#pragma once
// Records the rows written into one table while it lives: for each row key
// (the named fields' values joined by "/") the kinds of its writes in order,
// "insert", "update" and "delete". The check set before it stays in force and
// comes back at its end.
#include "platform/engine/RowWriteCheck.h"
#include "platform/engine/TTable.h"

#include <QMap>
#include <QStringList>

class TGeschriebeneZeilen {
public:
    TGeschriebeneZeilen(const TTable& Tabelle, const QStringList& Schluessel)
    {
        Vorher = SetRowWriteCheck([this, &Tabelle, Schluessel](const TRowWrite& W) {
            if (&W.Table == &Tabelle) {
                QStringList Teile;
                for (const QString& Feld : Schluessel)
                    Teile << W.Value(Feld, false).toString();
                Schreiben[Teile.join(QLatin1Char('/'))] << (W.Kind == TRowWriteKind::Insert   ? QStringLiteral("insert")
                                                            : W.Kind == TRowWriteKind::Update ? QStringLiteral("update")
                                                                                              : QStringLiteral("delete"));
            }
            if (Vorher)
                Vorher(W);
        });
    }
    ~TGeschriebeneZeilen() { SetRowWriteCheck(Vorher); }
    TGeschriebeneZeilen(const TGeschriebeneZeilen&) = delete;
    TGeschriebeneZeilen& operator=(const TGeschriebeneZeilen&) = delete;

    // "key: kinds; key: kinds" in the order of the keys.
    QString Text() const
    {
        QStringList Teile;
        for (auto It = Schreiben.cbegin(); It != Schreiben.cend(); ++It)
            Teile << It.key() + QStringLiteral(": ") + It.value().join(QLatin1Char(' '));
        return Teile.join(QStringLiteral("; "));
    }

    QMap<QString, QStringList> Schreiben;

private:
    TRowWriteCheck Vorher;
};
