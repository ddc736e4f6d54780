#pragma once
// Tip of the day: holds the tips and their headings and shows them in the
// tip dialog. The caller reads ShowAtStart afterwards to learn whether the
// user wants the dialog again next time.
#include <QObject>
#include <QStringList>

#include <cstdint>

class TTipForm;

class TTips : public QObject {
public:
    explicit TTips(QObject* Owner = nullptr);
    ~TTips() override;

    QString Title;             // caption of the dialog
    QString Header;            // large heading of the dialog
    bool ShowAtStart = false;  // the dialog's check box, written back after it

    const QStringList& Tips() const { return FTips; }
    void SetTips(const QStringList& Value);
    std::uint16_t TipsCount() const;
    const QStringList& TipHeaders() const { return FTipHeaders; }
    void SetTipHeaders(const QStringList& Value);
    std::uint16_t TipHeadersCount() const;

    // Shows the dialog modally; true only when it ended with OK, which its
    // one button never gives.
    bool Execute();

private:
    QStringList FTips;
    QStringList FTipHeaders;
};

// The dialog while Execute shows it, else null.
extern TTipForm* TipsDlg;
