#pragma once
// The import of mails from the workstation's own mail program into the mail
// box: reading every mail it offers, and copying the marked ones with their
// attachments into the inbox as one new batch.
#include "platform/os/TDateTime.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TJXMailApi;
class TMailbox;

struct TLokaleMail {
    TDateTime Datum = 0;
    QString Von;
    QString Betreff;
    QStringList Nachricht;
    QStringList Anhaenge;   // full paths
    QString Referenz;       // the mail program's id of the message
};

// "Brief (2).pdf" becomes "Brief.pdf": from the end of a name ending with
// ")" everything up to and including the last blank goes; the extension
// stays. A name without a blank stays as it is.
QString BereinigterName(const QString& Name);

// The name an attachment gets in the mail's folder: the cleaned name, or,
// when a file of that name is there already, its own name, or, when that is
// taken too, a free name "name (n).ext". Two attachments never end as one file.
QString AnhangZielName(const QString& Ordner, const QString& Name);

// Sets the logon of the mail program from the settings.
void LokaleAnmeldungSetzen(TJXMailApi& Api);

// Reads every mail the mail program offers; Schritt runs after each one.
QList<TLokaleMail> LokaleMailsLesen(TJXMailApi& Api, const std::function<void()>& Schritt = {});

// Appends the mails to the mail box's inbox as a new batch (numbers 1, 2, ...),
// copies their attachments into their folders under PostEinPfad and, with
// LocalDelete, deletes them in the mail program. A mail one of whose
// attachments could not be copied stays in the mail program, and the
// attachment is named in NichtKopiert ("subject: file"). The number imported.
int LokaleMailsImportieren(const QList<TLokaleMail>& Mails, TMailbox& Box, TJXMailApi& Api,
                           const std::function<void()>& Schritt = {}, QStringList* NichtKopiert = nullptr);

// The message naming the attachments that were not copied.
QString NichtKopiertMeldung(const QStringList& NichtKopiert);
