// POP3: the unique ids of the messages on the server.
#include "lib/kalvorutil/data/TKalvorMail.h"

bool TKalvorMail::GetUidls()
{
    TBusy Busy(*this);
    Uidls.clear();
    if (!SocketConnected())
        return false;
    HoleMultiBlockAntwort(QStringLiteral("UIDL"));
    if (!ReplyIs("+OK"))
        return false;
    QStringList Lines = ReplyText.split(QStringLiteral("\r\n"));
    if (Lines.isEmpty() || Lines.last() != QString())
        return false;
    // "+OK ..." first, "." and the empty rest after the final line end last.
    Lines.removeFirst();
    Lines.removeLast();
    if (Lines.isEmpty() || Lines.last() != QStringLiteral("."))
        return false;
    Lines.removeLast();
    QStringList Ids(MailCount);
    for (const QString& Line : Lines) {
        const QStringList Parts = Line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool Ok = false;
        const int Number = Parts.size() == 2 ? Parts[0].toInt(&Ok) : 0;
        if (!Ok || Number < 1)
            return false;
        if (Number > Ids.size())
            Ids.resize(Number);
        Ids[Number - 1] = Parts[1];
    }
    Uidls = Ids;
    return true;
}
