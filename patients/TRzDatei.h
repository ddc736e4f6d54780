#pragma once
// The billing-centre file (VDDS-RZ) that the practice system hands over before
// it is sent: fixed records of 254 characters in code page 1252, the last one
// the trailer. It is read into one row per invoice, and written back with the
// laboratory vouchers the user attached: each voucher becomes a block of
// records behind its invoice, the invoice's external-laboratory position and
// totals take its amount, and the trailer its count and grand total.
#include "platform/os/Exception.h"
#include "platform/os/TDateTime.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// A file that is no valid billing-centre file, or a value that does not fit
// its field of the file.
class ERzError : public Exception {
public:
    using Exception::Exception;
};

// The field kinds of the records. Feld names the field in the error raised
// when a value is too wide for it (nothing is ever cut but texts).
// text(n): left-aligned, blank-filled, cut to n characters.
QString RzTextField(const QString& Text, int N);
// integer(n): the text up to its first comma as an integer (0 when it is
// none), zero-filled to n digits.
QString RzIntField(const QString& Text, int N, const QString& Feld = {});
// amount(n): "12,34" is 1234 cents, "12" is 1200; written without sign.
// EConvertError when the text is no amount.
QString RzAmountField(const QString& Text, int N, const QString& Feld = {});
// date(n): YYYYMMDD for a date after 31.12.1899, else n zeros.
QString RzDateField(TDateTime Date, int N);
// The name area (120 characters: surname, first name, third and fourth part)
// and the sex code ("1" man, "2" woman) as "Surname, Frau Firstname".
QString FormatPatientName(const QString& NameArea, const QString& Sex);

// An amount text in cents ("12,34" → 1234, "12" → 1200, "-0,5" → -50);
// EConvertError when it is no amount.
qint64 RzCents(const QString& Text);

// The header fields of the screen, from the trailer.
struct TRzKopf {
    QString KundenNummer;
    QString InterfaceVersion;
    QString ErstellungsDatum;
    QString ErstellerSystem;
};

// One invoice block of the file, as the screen's invoice table holds it.
struct TRzRechnung {
    int AbrArt = 3;
    QString ZaRgNr;
    QString PatNam;
    TDateTime PatGeb = 0;
    bool EigBel = false;
    bool EigBil = false;
    bool LabBel = false;
    bool LabBil = false;
    QString LabSvq;   // the added voucher's ini text
    QString OrgDat;   // the invoice's records, each ended by CR LF
    bool NeuImp = false;
};

class TRzDatei {
public:
    // Arbeitsordner: where attachments are copied and the completed file is
    // written; TempOrdner: where the vouchers' ini files are put while writing.
    TRzDatei(const QString& Arbeitsordner, const QString& TempOrdner);

    QString Arbeitsordner;
    QString TempOrdner;
    TRzKopf Kopf;         // set by LoadRzFile
    QString Trailer;      // set by ImportRzFile, written back by SaveRzFile

    // Loads the file into Lines and checks it; ERzError with the reason.
    void LoadRzFile(QStringList& Lines, const QString& FileName);
    // Hands every invoice block to Zeile in file order and copies the files
    // that its attachment records name from beside the file.
    void ImportRzFile(const QStringList& Lines, const QString& FileName,
                      const std::function<void(const TRzRechnung&)>& Zeile);
    // Writes the completed file into the working folder under FileName's own
    // name. Nothing is written when any value fails (ERzError, EConvertError);
    // a failed write keeps the previous file whole (EFCreateError).
    void SaveRzFile(const QString& FileName, const QList<TRzRechnung>& Rechnungen);

    // The records of the completed file, as SaveRzFile writes them.
    QStringList RzRecords(const QList<TRzRechnung>& Rechnungen);

    // Whether an invoice can take a laboratory voucher: billing kind 1 to 49,
    // none attached yet, and a service position (0500) to carry its amount.
    static bool KannLaborbelegAufnehmen(const TRzRechnung& Rechnung);
    // A file name of an attachment record that may be copied: a plain name
    // without any folder part.
    static bool IstEinfacherDateiname(const QString& Name);
    // The record lines of an invoice's OrgDat.
    static QStringList Saetze(const QString& OrgDat);

private:
    void BelegAnfuegen(QStringList& Records, const QString& IniFile, bool MitBildern, QStringList& Ausgabe,
                       qint64& Gesamt);
};
