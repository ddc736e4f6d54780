#include "plan/PlanStand.h"

#include "core/TSettings.h"
#include "platform/engine/TTable.h"
#include "platform/os/FileNames.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QSet>

#include <algorithm>

namespace {
const QString Daruze = QStringLiteral("Daruze");

struct TStandTabelle {
    const char* Tabelle;
    const char* Schluessel;
    const char* Index;
};

// The tables whose rows hang on the booking number, but the tooth cross
// (GZSKreuz.DB) and the print's 3D views (GZSBILDER.DB), see below.
// BUCHUNG.DB itself, the practice lines and the supplement record of the
// level shown are read from the screen (TPlanPuffer), the rest from the
// working copy's rows.
const TStandTabelle BuchungsTabellen[] = {
    {"GZSPlanung.db", "Buchung", "Buchung;PlanungNr;Zahn;Planung;Jumbo"},
    {"GZSPlanWahl.db", "Buchung", "Buchung;PlanungNr;Jumbo;Zahn;Liste;Nummer"},
    {"ZaGZSPlanWahl.db", "Buchung", "Buchung;PlanungNr;Jumbo;Zahn;Liste;Nummer"},
    {"GZSMaterial.db", "BuchungsNr", "BuchungsNr;PlanungNr;LaborNr;Kostentraeger;Liste;Nummer"},
    {"PHOTOS.DB", "Buchungs-Nr", "Buchungs-Nr;Bild-Nr"},
    {"BUCHZUS.DB", "Buchungs-Nr", "Buchungs-Nr;PlanungNr"},
};
// The fixed-allowance rows hang on the voucher's reference.
const TStandTabelle Festzuschuesse = {"GZSRVPOS.DB", "Referenz", "Referenz;PlanungNr;RVNummer"};

// Fields left out of the comparison, besides the keys and counters:
// - BUCHUNG.DB "Zahnschema", "ZahnschemaPhoto", "GrafikVorhanden": the
//   chart's picture, drawn anew from the plan records whenever the chart
//   is shown.
// - BUCHUNG.DB "PlanungNr" and the fields the level's supplement record
//   holds (EbenenFelder): the level shown and its values; choosing a level
//   only shows it, and the values are compared in BUCHZUS.DB, where the
//   shown level's record is the booking's own.
// - BUCHZUS.DB "ZaHonorar": the practice fee, summed by the costing on
//   every open and every change of the plan records.
// - GZSKreuz.DB whole: the tooth cross shows the plan records and findings;
//   it is filled from them whenever its tab is shown, and what is typed
//   into it becomes plan records.
// - GZSBILDER.DB whole: the 3D views a print of the patient information and
//   the 3D window put on paper, written for the report and removed when the
//   screen closes. A print is no change of the plan.
const QSet<QString> BuchungOhne = [] {
    QSet<QString> S{QStringLiteral("Buchungs-Nr"), QStringLiteral("Zahnschema"), QStringLiteral("ZahnschemaPhoto"),
                    QStringLiteral("GrafikVorhanden"), QStringLiteral("PlanungNr")};
    for (const char* F : EbenenFelder)
        S.insert(QLatin1String(F));
    return S;
}();
const QSet<QString> ZusatzOhne{QStringLiteral("ZaHonorar")};

QString Wert(const QVariant& V)
{
    if (!V.isValid() || V.isNull())
        return QString();
    switch (V.typeId()) {
    case QMetaType::Bool:
        return V.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(V.toDouble(), 'g', 12);
    case QMetaType::QByteArray: {
        const QByteArray B = V.toByteArray();
        return B.isEmpty() ? QString()
                           : QString::fromLatin1(QCryptographicHash::hash(B, QCryptographicHash::Md5).toHex());
    }
    case QMetaType::QDateTime:
        return V.toDateTime().toString(Qt::ISODateWithMs);
    default:
        return V.toString();
    }
}

QString Zeile(const char* Tabelle, const TStandFelder& Felder, const QSet<QString>& Ohne)
{
    QStringList Teile;
    // An empty field is left out: a record that was never written and one
    // written empty read the same.
    for (const auto& [Name, V] : Felder)
        if (!Ohne.contains(Name))
            if (const QString W = Wert(V); !W.isEmpty())
                Teile << Name + QLatin1Char('=') + W;
    // By name: a record the screen holds and the same record read from its
    // table list their fields in different orders.
    Teile.sort();
    return QLatin1String(Tabelle) + QLatin1Char('|') + Teile.join(QLatin1Char(';'));
}

// The rows of the table under the key, each without the key and counters.
QList<TStandFelder> TabelleLesen(const TStandTabelle& T, int Nummer)
{
    QList<TStandFelder> Zeilen;
    TTable Tab;
    Tab.SetDatabaseName(Daruze);
    Tab.SetTableName(QLatin1String(T.Tabelle));
    Tab.SetIndexFieldNames(QLatin1String(T.Index));
    Tab.Open();
    Tab.SetRange({Nummer}, {Nummer});
    const QString Schluessel = QLatin1String(T.Schluessel);
    for (Tab.First(); !Tab.Eof(); Tab.Next()) {
        TStandFelder Felder;
        for (int I = 0; I < Tab.FieldCount(); ++I) {
            const TField& F = Tab.Fields(I);
            if (F.FieldKind() != fkData || F.DataType() == ftAutoInc ||
                F.FieldName().compare(Schluessel, Qt::CaseInsensitive) == 0)
                continue;
            Felder.append({F.FieldName(), F.Value()});
        }
        Zeilen << Felder;
    }
    return Zeilen;
}

QVariant Feld(const TStandFelder& Felder, const QString& Name)
{
    for (const auto& [N, V] : Felder)
        if (N.compare(Name, Qt::CaseInsensitive) == 0)
            return V;
    return {};
}

// A picture's file by its size and content: a picture taken again under
// the same number keeps the name.
QString BildDatei(int Buchung, const QVariant& BildNr)
{
    const QString Pfad = JoinPath(Settings.DatenPfad, QStringLiteral("Photos"),
                                  QStringLiteral("Photo%1_%2.cmp").arg(Buchung).arg(BildNr.toInt()));
    QString Datei;
    if (!FindFileNoCase(Pfad, Datei))
        return QStringLiteral("PHOTO|%1|fehlt").arg(BildNr.toInt());
    QFile F(Datei);
    if (!F.open(QIODevice::ReadOnly))
        return QStringLiteral("PHOTO|%1|unlesbar").arg(BildNr.toInt());
    QCryptographicHash H(QCryptographicHash::Md5);
    H.addData(&F);
    return QStringLiteral("PHOTO|%1|%2|%3").arg(BildNr.toInt()).arg(F.size()).arg(QString::fromLatin1(H.result().toHex()));
}
}  // namespace

QStringList TPlanStand::Lesen(const TPlanPuffer& P)
{
    QStringList Zeilen;
    Zeilen << Zeile("BUCHUNG.DB", P.Buchungsfelder, BuchungOhne);

    QSet<int> EbenenMitPlanung;
    for (const TStandTabelle& T : BuchungsTabellen) {
        const QString Name = QLatin1String(T.Tabelle);
        const bool Zusatz = Name == QLatin1String("BUCHZUS.DB");
        const QList<TStandFelder> Gelesen = TabelleLesen(T, P.Buchung);
        if (Name == QLatin1String("GZSPlanung.db"))
            for (const TStandFelder& F : Gelesen)
                EbenenMitPlanung.insert(Feld(F, QStringLiteral("PlanungNr")).toInt());
        bool ZusatzGezeigt = false;
        TStandFelder ZusatzBasis;
        for (TStandFelder F : Gelesen) {
            if (Zusatz) {
                // Every level's record counts, also of a level without plan
                // records: a level only looked at writes none (leaving it
                // stores its record only when its values changed).
                const int Ebene = Feld(F, QStringLiteral("PlanungNr")).toInt();
                if (Ebene == P.Ebene) {
                    ZusatzGezeigt = true;
                    ZusatzBasis = F;
                    continue;
                }
            }
            Zeilen << Zeile(T.Tabelle, F, Zusatz ? ZusatzOhne : QSet<QString>());
            if (Name == QLatin1String("PHOTOS.DB"))
                Zeilen << BildDatei(P.Buchung, Feld(F, QStringLiteral("Bild-Nr")));
        }
        if (Zusatz && (ZusatzGezeigt || P.EbeneEigen || EbenenMitPlanung.contains(P.Ebene))) {
            // The shown level's record as the save writes it from the booking
            // and the voucher, over what the record holds besides.
            TStandFelder F{{QStringLiteral("PlanungNr"), P.Ebene}};
            QSet<QString> Geschrieben{QStringLiteral("PlanungNr"), QStringLiteral("Preis"),
                                      QStringLiteral("PreisPrivat"), QStringLiteral("Kassenant")};
            for (const char* N : EbenenFelder) {
                F.append({QLatin1String(N), Feld(P.Buchungsfelder, QLatin1String(N))});
                Geschrieben.insert(QLatin1String(N));
            }
            F.append({QStringLiteral("Preis"), P.Preis});
            F.append({QStringLiteral("PreisPrivat"), P.PreisPrivat});
            F.append({QStringLiteral("Kassenant"), P.Kassenanteil});
            for (const auto& [N, V] : ZusatzBasis)
                if (!Geschrieben.contains(N))
                    F.append({N, V});
            Zeilen << Zeile(T.Tabelle, F, ZusatzOhne);
        }
    }
    // The voucher's values the screen sets, stored by the save.
    Zeilen << Zeile("BELEG.DB",
                    {{QStringLiteral("Preis"), P.Preis},
                     {QStringLiteral("PreisPrivat"), P.PreisPrivat},
                     {QStringLiteral("PatAnteil"), P.Kassenanteil},
                     {QStringLiteral("Punktwert"), P.Punktwert}},
                    {});
    for (const TStandFelder& F : P.Praxiszeilen)
        Zeilen << Zeile("GZSPZEILEN.DB", F, {});
    if (P.Referenz > 0)
        for (const TStandFelder& F : TabelleLesen(Festzuschuesse, P.Referenz))
            Zeilen << Zeile(Festzuschuesse.Tabelle, F, {});
    std::sort(Zeilen.begin(), Zeilen.end());
    return Zeilen;
}

void TPlanStand::Merken(const TPlanPuffer& Puffer)
{
    Zeilen = Lesen(Puffer);
    IstGemerkt = true;
}

void TPlanStand::Vergessen()
{
    Zeilen.clear();
    IstGemerkt = false;
}

QStringList TPlanStand::Unterschiede(const TPlanPuffer& Puffer) const
{
    const QStringList Jetzt = Lesen(Puffer);
    QStringList Ergebnis;
    std::set_difference(Zeilen.begin(), Zeilen.end(), Jetzt.begin(), Jetzt.end(), std::back_inserter(Ergebnis));
    for (QString& Z : Ergebnis)
        Z.prepend(QLatin1Char('-'));
    QStringList Neu;
    std::set_difference(Jetzt.begin(), Jetzt.end(), Zeilen.begin(), Zeilen.end(), std::back_inserter(Neu));
    for (QString& Z : Neu)
        Ergebnis << QLatin1Char('+') + Z;
    return Ergebnis;
}
