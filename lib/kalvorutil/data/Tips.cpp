/*
 * Runs the tip dialog from a copy of the component's data: the dialog is a local object filled
 * before ShowModal, and just the check box travels back.
 */
#include "lib/kalvorutil/data/Tips.h"

#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/FormTips.h"

#include <QPlainTextEdit>
#include <QCheckBox>
#include <QLabel>
#include <QScopeGuard>

#include <algorithm>

TTipForm* TipsDlg = nullptr;

namespace {

std::uint16_t Count16(const QStringList& List)
{
    // A list of 65536 entries reports 65535, where a plain cast would wrap to 0.
    return std::uint16_t(std::min<qsizetype>(List.size(), 0xFFFF));
}

}  // namespace

TTips::TTips(QObject* Owner) : QObject(Owner) {}

TTips::~TTips() = default;

void TTips::SetTips(const QStringList& Value)
{
    FTips = Value;
}

std::uint16_t TTips::TipsCount() const
{
    return Count16(FTips);
}

void TTips::SetTipHeaders(const QStringList& Value)
{
    FTipHeaders = Value;
}

std::uint16_t TTips::TipHeadersCount() const
{
    return Count16(FTipHeaders);
}

bool TTips::Execute()
{
    TTipForm Form;
    TipsDlg = &Form;
    // Destroyed before Form, so the global is cleared while the dialog still exists, also when
    // ShowModal raises.
    auto Gone = qScopeGuard([] { TipsDlg = nullptr; });
    Form.setWindowTitle(Title);
    Form.TipHeader->setText(Header);
    Form.ShowAtStart->setChecked(ShowAtStart);
    Form.Memo1->clear();
    Form.Tips = FTips;
    Form.TipHeaders = FTipHeaders;
    const int Result = Form.ShowModal();
    ShowAtStart = Form.ShowAtStart->isChecked();
    return Result == mrOk;
}
