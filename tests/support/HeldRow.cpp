/*
 * Keeps a table row in edit in a second process, so that a test meets a row held by another
 * station. Hold starts the child, which locates the row, calls Edit and reports back; the child
 * then blocks on its input until Release sends a line, and cancels the edit. Everything the child
 * needs travels as strings on its command line.
 */
#include "tests/support/HeldRow.h"

#include "platform/engine/TDatabase.h"
#include "platform/engine/TField.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"

namespace {

// For the three integer types the text "17" becomes the number 17, and text that is no number
// becomes 0; other types keep the text.
QVariant Typed(const TField& Field, const QString& Text)
{
    switch (Field.DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
        return Text.toInt();
    default:
        return Text;
    }
}

}  // namespace

// Args: folder, table, fields, values joined by tabs, then the session's passwords. Says
// "held" or "error <text>", then waits for a line (or the end of input)
// before it lets the row go and says "released".
QUORBEL_CHILD_ENTRY(HeldRowStation)
{
    try {
        TSession Session;
        for (int i = 4; i < Args.size(); ++i)
            Session.AddPassword(Args[i]);
        TDatabase Db(&Session);
        Db.SetDatabaseName(QStringLiteral("Station"));
        Db.SetDirectory(Args.value(0));
        TTable T(&Session);
        T.SetDatabaseName(QStringLiteral("Station"));
        T.SetTableName(Args.value(1));
        T.Open();
        const QStringList Felder = Args.value(2).split(QLatin1Char(';'));
        const QStringList Texte = Args.value(3).split(QLatin1Char('\t'));
        QVariantList Werte;
        for (int i = 0; i < Felder.size(); ++i)
            Werte << Typed(T.FieldByName(Felder[i]), Texte.value(i));
        // A single field is searched with the bare value, several with a list in the order of the
        // field names.
        if (!T.Locate(Args.value(2), Werte.size() == 1 ? Werte[0] : QVariant(Werte), {})) {
            ChildSay(QStringLiteral("error no row %1 = %2").arg(Args.value(2), Args.value(3)));
            return 1;
        }
        T.Edit();
        ChildSay(QStringLiteral("held"));
        ChildHear();
        T.Cancel();
        ChildSay(QStringLiteral("released"));
    } catch (const std::exception& E) {
        ChildSay(QStringLiteral("error ") + QString::fromUtf8(E.what()));
        return 1;
    }
    return 0;
}

bool HeldRow::Hold(const QString& Folder, const QString& Table, const QString& Fields, const QVariantList& Values,
                   const TSession* Session)
{
    QStringList Texte;
    for (const QVariant& V : Values)
        Texte << V.toString();
    QStringList Args{Folder, Table, Fields, Texte.join(QLatin1Char('\t'))};
    if (Session)
        Args << Session->Passwords();
    if (!Child.Start(QStringLiteral("HeldRowStation"), Args)) {
        Fehler = QStringLiteral("the station did not start");
        return false;
    }
    const QString Antwort = Child.ReadLine(30000);
    Gehalten = Antwort == QLatin1String("held");
    // Without an answer the child's error output is the only hint; otherwise the answer is its own
    // error line.
    if (!Gehalten)
        Fehler = Antwort.isEmpty() ? Child.StandardError() : Antwort;
    return Gehalten;
}

void HeldRow::Release()
{
    if (!Gehalten)
        return;
    // Cleared first, so a second Release does nothing.
    Gehalten = false;
    Child.WriteLine(QStringLiteral("release"));
    // The child says this after Cancel, so once the line arrives the edit has been given up.
    Child.WaitForLine(QStringLiteral("released"), 30000);
    Child.WaitForExit(30000);
}

QString HeldRow::FolderOf(const QString& Alias, const TSession* Session)
{
    // Without a session the default one is asked; an alias it does not know gives an empty string.
    const TSession& S = Session ? *Session : TSession::Default();
    const TDatabase* Db = S.FindDatabase(Alias);
    return Db ? Db->Directory() : QString();
}
