#pragma once
// The mail composer as the send step and the mail dispatch see it. The form
// that implements it copies these fields to its controls when ZeigeMail shows
// it, and back when it closes or sends; the send step fills them before and
// reads them after. A composer is created for one send and released before
// PrintReport returns.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TTable;

class TMailComposer {
public:
    // Creation and destruction clear the stack switch (MailStapeln).
    TMailComposer();
    virtual ~TMailComposer();
    TMailComposer(const TMailComposer&) = delete;
    TMailComposer& operator=(const TMailComposer&) = delete;

    // Puts Sender into edVon and shows the composer modally; true when the
    // user chose to send or to stack the mail.
    virtual bool ZeigeMail(const QString& Sender) = 0;
    // The mail log EMail.DB of the data folder, open.
    virtual TTable& tblEMail() = 0;

    // Set by the send step: sends or stacks the mail the fields hold while
    // the composer is still open. False when the mail did not leave (the
    // reason was shown): the composer stays open with everything typed. A
    // composer that closes without calling it leaves the send to the step.
    std::function<bool()> Absenden;

    QString edVon;
    QString edAn;
    QString edBetreff;
    QStringList memNachricht;
    // The attachment choice: a drop-down list, its entries and the selected one.
    QStringList rgrAnhangTypItems;
    int rgrAnhangTypIndex = 0;
    QString Label7;
    bool Label7Visible = false;
    int HelpContext = 0;
};

using TMailComposerFactory = std::function<std::unique_ptr<TMailComposer>()>;
// The composer form registers itself here; without a factory no composer can
// be made and a send ends as one closed without sending.
void SetMailComposerFactory(TMailComposerFactory Factory);
std::unique_ptr<TMailComposer> CreateMailComposer();
