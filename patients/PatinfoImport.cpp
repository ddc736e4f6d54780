/*
 * Brings the local tables up to date from a support folder in three steps that run one after
 * another: missing texts are added, references of symbols already present are overwritten, and
 * extra rows are made inside the language tables. The folder is looked up once and handed to the
 * first two steps, while the third works on the data folder alone. Each step catches its own
 * failure and records it in Fehlerliste, so a later step still runs and the closing words can tell
 * a full run from a partial one. Progress and status go out through optional callbacks.
 */
#include "patients/PatinfoImport.h"

#include "core/TSettings.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "platform/os/FileNames.h"

#include <QList>
#include <QStringList>

#include <map>

namespace {

// The database object registers under this name and the source tables open by it, so both sides
// have to use the same constant.
const QString SupportAlias = QStringLiteral("PatinfoSupport");

// The support folder as its own database for the run; the alias goes with it.
class TSupportDatenbank {
public:
    // Name and directory are set before the open. If Open raises, the destructor of this class
    // does not run, as the object was never completed.
    explicit TSupportDatenbank(const QString& Ordner)
    {
        Db.SetDatabaseName(SupportAlias);
        Db.SetDirectory(Ordner);
        Db.Open();
    }
    ~TSupportDatenbank() { Db.Close(); }

private:
    TDatabase Db{&TSession::Default()};
};

// Index is given for tables searched with FindKey; a source that is only walked from first to last
// row does without it.
void Oeffnen(TTable& T, const QString& Datenbank, const QString& Tabelle, const QString& Index = {})
{
    T.SetDatabaseName(Datenbank);
    T.SetTableName(Tabelle);
    if (!Index.isEmpty())
        T.SetIndexFieldNames(Index);
    T.Open();
}

// An empty result stands for a missing folder. The two support steps turn it into a failure of
// their own.
QString SupportOrdnerSuchen()
{
    QString Gefunden;
    if (FindFileNoCase(JoinPath(Settings.DatenPfad, QStringLiteral("NeueGzsDB")), Gefunden))
        return Gefunden;
    return {};
}

}  // namespace

QList<int> TPatinfoImport::KopieZaehler(int Counter)
{
    // Key is the counter of an existing text, value the counters its copies get: 12 gives 47 and
    // 48, while an unlisted counter such as 2 gives an empty list and so no copy. No target number
    // is itself a key, so copies are not copied further.
    static const std::map<int, QList<int>> Karte{
        {1, {58}},  {3, {50}},  {5, {59}},      {7, {64}},      {8, {57}},      {9, {51}},  {10, {49}}, {11, {52}},
        {12, {47, 48}}, {14, {40}}, {15, {41, 42}}, {16, {43, 44}}, {17, {54}}, {19, {45}}, {20, {46}}, {25, {53}},
        {26, {60}}};
    const auto It = Karte.find(Counter);
    return It == Karte.end() ? QList<int>() : It->second;
}

void TPatinfoImport::TexteUebernehmen()
{
    // Starts empty, so that a second run on the same object does not report the failures of the
    // first.
    Fehlerliste.clear();
    const QString Support = SupportOrdnerSuchen();
    TexteAusSupport(Support);
    VerweiseAusSupport(Support);
    Sprachkopien();
    if (!Silent) {
        MessageBeep(TBeepKind::Warning);
        // After a step that failed the texts were not all taken over.
        Status(Fehlerliste.isEmpty() ? QStringLiteral("Fertig ! Die neuen Texte wurden übernommen !")
                                     : QStringLiteral("Fertig ! Nicht alle Texte konnten übernommen werden !"));
    }
}

void TPatinfoImport::TexteAusSupport(const QString& SupportOrdner)
{
    try {
        // Raised inside the try, so that a missing folder ends in the same catch and the same
        // message as a table that cannot be opened.
        if (SupportOrdner.isEmpty())
            throw EDatabaseError(QStringLiteral("NeueGzsDB fehlt"), TDbErrorKind::TableNotFound);
        // Declared before the tables and therefore destroyed after them: both tables are gone when
        // the support database closes.
        TSupportDatenbank Db(SupportOrdner);
        TTable Quelle, Ziel;
        Oeffnen(Quelle, SupportAlias, QStringLiteral("GZSTEXTE.DB"));
        Oeffnen(Ziel, QStringLiteral("Daruze"), QStringLiteral("GZSTEXTE.DB"), QStringLiteral("Counter"));
        Maximum(Quelle.RecordCount());
        int Nr = 0;
        for (Quelle.First(); !Quelle.Eof(); Quelle.Next()) {
            Status(Quelle.FieldByName(QStringLiteral("Bezeichnung")).AsString());
            const QVariant Counter = Quelle.FieldByName(QStringLiteral("Counter")).Value();
            // The counter decides alone: a row whose counter exists locally is left as it is, even
            // if its texts differ.
            if (!Ziel.FindKey({Counter})) {
                try {
                    Ziel.Append();
                    for (const char* Feld : {"Counter", "Bezeichnung", "GruppenText", "Text", "Beispiel", "TextKurz",
                                             "ProText", "ContraText"})
                        Ziel.FieldByName(QString::fromLatin1(Feld))
                            .SetValue(Quelle.FieldByName(QString::fromLatin1(Feld)).Value());
                    Ziel.Post();
                } catch (const EDatabaseError&) {
                    Ziel.Cancel();   // this text is skipped, the others still come
                }
            }
            // Counts the rows read, not the rows added, so the position reaches the maximum set
            // from RecordCount even when nothing is new.
            Position(++Nr);
        }
    } catch (const std::exception&) {
        // Rows posted before the failure stay; this step opens no transaction around them.
        Fehler(QStringLiteral("Fehler beim öffnen der Support-Texte !"));
    }
}

void TPatinfoImport::VerweiseAusSupport(const QString& SupportOrdner)
{
    try {
        if (SupportOrdner.isEmpty())
            throw EDatabaseError(QStringLiteral("NeueGzsDB fehlt"), TDbErrorKind::TableNotFound);
        TSupportDatenbank Db(SupportOrdner);
        TTable Quelle, Ziel;
        Oeffnen(Quelle, SupportAlias, QStringLiteral("GZSJUMSYM.DB"));
        Oeffnen(Ziel, QStringLiteral("VozevaRaved"), QStringLiteral("GZSJUMSYM.DB"), QStringLiteral("Counter"));
        Maximum(Quelle.RecordCount());
        int Nr = 0;
        for (Quelle.First(); !Quelle.Eof(); Quelle.Next()) {
            // The reverse of the texts' rule: only counters that exist locally are updated, and a
            // source row without a local partner is passed over.
            if (Ziel.FindKey({Quelle.FieldByName(QStringLiteral("Counter")).Value()})) {
                Ziel.Edit();
                for (const char* Feld : {"TextVerweis", "GruTextVerweis"}) {
                    const TField& Von = Quelle.FieldByName(QString::fromLatin1(Feld));
                    TField& Nach = Ziel.FieldByName(QString::fromLatin1(Feld));
                    // An empty reference in the source empties the local one too, instead of
                    // leaving the old reference in place.
                    Von.IsNull() ? Nach.Clear() : Nach.SetValue(Von.Value());
                }
                Ziel.Post();
            }
            Position(++Nr);
        }
    } catch (const std::exception&) {
        Fehler(QStringLiteral("Fehler beim öffnen der Support-Jumbos !"));
    }
}

void TPatinfoImport::Sprachkopien()
{
    const QStringList Sprachen = Settings.PatientLanguages.value_or(QStringList());
    if (Sprachen.size() <= 1)
        return;
    // The engine keeps text as Unicode, so the character set changes nothing
    // stored; the process-wide value is still set per language, as readers of
    // it expect, and given back afterwards.
    const int VorherCharset = Settings.PatientLanguageCharset;
    try {
        for (int I = 0; I < Sprachen.size(); ++I) {
            // The number is the position in the language list, counted from 0: the second language
            // belongs to L1gzsTexte.db. A language without its table is skipped.
            const QString Tabelle = QStringLiteral("L%1gzsTexte.db").arg(I);
            if (!FileExistsNoCase(JoinPath(Settings.DatenPfad, Tabelle)))
                continue;
            // Takes what follows the first equals sign: an entry "Name=204" gives 204, and one
            // without the sign gives 0.
            Settings.PatientLanguageCharset = Sprachen[I].section(QLatin1Char('='), 1).trimmed().toInt();
            TTable Lesen, Schreiben;
            Oeffnen(Lesen, QStringLiteral("Daruze"), Tabelle, QStringLiteral("Counter"));
            Oeffnen(Schreiben, QStringLiteral("Daruze"), Tabelle, QStringLiteral("Counter"));
            // The counters are collected before any copying, because the FindKey calls on Lesen
            // below move its cursor and would upset a walk still under way.
            QList<int> Vorhanden;
            for (Lesen.First(); !Lesen.Eof(); Lesen.Next())
                Vorhanden << Lesen.FieldByName(QStringLiteral("Counter")).AsInteger();
            for (const int Counter : Vorhanden)
                for (const int Neu : KopieZaehler(Counter)) {
                    // A copy that exists is kept. Otherwise the second look-up puts Lesen on the
                    // source row, which the field loop below then reads.
                    if (Schreiben.FindKey({Neu}) || !Lesen.FindKey({Counter}))
                        continue;
                    Schreiben.Append();
                    // Copying by field position works because both cursors are open on the same
                    // table.
                    for (int F = 0; F < Lesen.FieldCount(); ++F)
                        Schreiben.Fields(F).SetValue(Lesen.Fields(F).Value());
                    // The loop has also copied the source's counter, so the new one has to be set
                    // after it and before the post.
                    Schreiben.FieldByName(QStringLiteral("Counter")).SetAsInteger(Neu);
                    Schreiben.Post();
                }
        }
    } catch (const std::exception&) {
        Fehler(QStringLiteral("Fehler beim Öffnen der L?GzsTexte !"));
    }
    // Reached after success and after a caught failure alike.
    Settings.PatientLanguageCharset = VorherCharset;
}

void TPatinfoImport::Fehler(const QString& Text) const
{
    // Recorded before the test for Silent, as TexteUebernehmen and a silent caller read the list.
    Fehlerliste << Text;
    if (Silent)
        return;
    MessageBeep(TBeepKind::Warning);
    ShowMessage(Text);
}

// Each support step announces its own maximum before its first position, so the display starts
// again with the second step. Sprachkopien reports no progress.
void TPatinfoImport::Maximum(int Wert) const
{
    if (OnProgress)
        OnProgress(Sender, Wert, true);
}

void TPatinfoImport::Position(int Wert) const
{
    if (OnProgress)
        OnProgress(Sender, Wert, false);
}

void TPatinfoImport::Status(const QString& Text) const
{
    if (OnStatus)
        OnStatus(Text);
}
