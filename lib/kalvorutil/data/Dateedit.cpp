#include "lib/kalvorutil/data/Dateedit.h"
#include "lib/jximports/controls/CommandGate.h"

#include "lib/jximports/controls/DBEditSupport.h"
#include "lib/jximports/controls/EditMenu.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/os/Exception.h"
#include "lib/kalvorutil/data/Calpop.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "platform/os/Format.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QRegularExpression>

#include <algorithm>

namespace {

bool DayFirst()
{
    const QString F = FormatSettings().ShortDateFormat;
    return !F.isEmpty() && F.at(0).toUpper() == QLatin1Char('D');
}

bool IsWholeDateLayout(const QString& Text)
{
    const QChar Sep = FormatSettings().DateSeparator;
    return Text.size() == 10 && Text.at(2) == Sep && Text.at(5) == Sep;
}

// Puts Digit over the digit at the caret (or at the start of the selection,
// which stays otherwise as it was, so the separators keep their places) of a
// text in the edits' date layout and moves the caret past it and a following
// separator; false when the text is no whole date or the caret stands at its end.
bool OverwriteDateDigit(QLineEdit& Edit, QChar Digit)
{
    const QString Text = Edit.text();
    const QChar Sep = FormatSettings().DateSeparator;
    if (!IsWholeDateLayout(Text))
        return false;
    int At = Edit.hasSelectedText() ? Edit.selectionStart() : Edit.cursorPosition();
    if (At < 10 && Text.at(At) == Sep)
        ++At;
    if (At >= 10)
        return false;
    Edit.setSelection(At, 1);
    Edit.insert(QString(Digit));
    At = Edit.cursorPosition();
    if (At < 10 && Edit.text().at(At) == Sep)
        Edit.setCursorPosition(At + 1);
    return true;
}

}  // namespace

QString DateEditText(TDateTime Value)
{
    if (Value == 0)
        return {};
    return FormatDateTime(DayFirst() ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("mm/dd/yyyy"), Value);
}

bool TryReadShortDate(const QString& Text, TDateTime& Result)
{
    const QStringList Parts = Text.trimmed().split(FormatSettings().DateSeparator);
    if (Parts.size() != 3)
        return false;
    // The order of day, month and year as the short date format names them.
    const QString Order = FormatSettings().ShortDateFormat.toLower().remove(QRegularExpression(QStringLiteral("[^dmy]")));
    int Values[3];
    for (int I = 0; I < 3; ++I) {
        bool Ok = false;
        Values[I] = Parts.at(I).toInt(&Ok);
        if (!Ok || Parts.at(I).isEmpty())
            return false;
    }
    int Day = 0, Month = 0, Year = 0, Slot = 0, YearSlot = 2;
    QChar Last;
    for (QChar C : Order) {
        if (C == Last)
            continue;
        Last = C;
        if (Slot > 2)
            return false;
        if (C == QLatin1Char('y'))
            YearSlot = Slot;
        (C == QLatin1Char('d') ? Day : C == QLatin1Char('m') ? Month : Year) = Values[Slot++];
    }
    if (Slot != 3)
        return false;
    if (Parts.at(YearSlot).size() <= 2) {
        int Y0, M0, D0;
        DecodeDate(::Date(), Y0, M0, D0);
        const int Window = Y0 - FormatSettings().TwoDigitYearCenturyWindow;
        Year += Window / 100 * 100;
        if (Year < Window)
            Year += 100;
    }
    return TryEncodeDate(Year, Month, Day, Result);
}

bool StartsNonBlank(const QString& Text)
{
    return !Text.isEmpty() && Text.at(0).unicode() > 32;
}

TDateEdit::TDateEdit(QWidget* Parent) : QLineEdit(Parent), DateButton(new TSpeedButton(this))
{
    resize(width(), 21);
    DateButton->resize(16, 17);
    DateButton->setCursor(Qt::ArrowCursor);
    DateButton->setFocusPolicy(Qt::NoFocus);
    DateButton->SetGlyph(EditButtonGlyph());
    DateButton->SetNumGlyphs(2);
    DateButton->setAttribute(Qt::WA_OpaquePaintEvent);
    DateButton->OnClick = [this](QObject*) { AtControlEdge([this] { ButtonClick(); }); };
    // The masked edit of the class library holds exactly the ten characters of a date.
    setMaxLength(10);
    RouteInsertedText(*this, [this](const QString& Text) { PasteText(Text); });
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!SettingDate && OnChange)
            OnChange(this);
    });
    // Before a command: a date that cannot be one stops it with the same
    // message as leaving the edit.
    SetHandIn(*this, {[this] { return isModified(); },
                      [this] {
                          TDateTime Value = 0;
                          if (StartsNonBlank(text()) && !TryReadShortDate(text(), Value)) {
                              MessageBox(QStringLiteral("ungültiges Datum : ") + text(), QString(), mbOK, mtWarning);
                              selectAll();
                              Abort();
                          }
                          DoExit();
                          setModified(false);
                      }});
}

TDateEdit::~TDateEdit()
{
    HidePopup();
    delete CalPop;
}

void TDateEdit::SetDate(TDateTime Value)
{
    FDate = Value;
    SettingDate = true;
    setText(DateEditText(Value));
    SettingDate = false;
    setModified(true);
    if (OnChange)
        OnChange(this);
}

void TDateEdit::SetEditMask(const QString& Value)
{
    Mask = Value;
    setInputMask(InputMaskOf(Value));
}

void TDateEdit::SetCtl3D(bool Value)
{
    Is3D = Value;
    QResizeEvent Resize(size(), size());
    QCoreApplication::sendEvent(this, &Resize);
}

void TDateEdit::resizeEvent(QResizeEvent* Event)
{
    QLineEdit::resizeEvent(Event);
    if (Is3D)
        DateButton->setGeometry(width() - 16 - 4, 0, 16, height() - 4);
    else
        DateButton->setGeometry(width() - 16 - 1, 1, 16, height() - 2);
    DateButton->update();
}

bool TDateEdit::TypeChar(QChar Typed)
{
    const QChar Sep = FormatSettings().DateSeparator;
    if (Typed.isDigit()) {
        if (!StartsNonBlank(text())) {
            setText(DateEditText(::Date()));
            setCursorPosition(0);
        }
        // Over a whole date a digit takes the place of the one under the
        // caret, as in a masked edit, so typing into today's date starts a new
        // date from the first digit; inserting would push it out of its layout.
        if (OverwriteDateDigit(*this, Typed))
            return true;
        if (text().size() - selectedText().size() >= maxLength())
            return false;
        insert(QString(Typed));
        return true;
    }
    if (Typed != Sep)
        return false;
    if (!IsWholeDateLayout(text())) {
        if (text().size() - selectedText().size() >= maxLength())
            return false;
        insert(QString(Typed));
        return true;
    }
    // In a whole date the separator only steps over the one at the caret.
    const int At = cursorPosition();
    if (At < 10 && text().at(At) == Sep) {
        setCursorPosition(At + 1);
        return true;
    }
    return At > 0 && text().at(At - 1) == Sep;
}

void TDateEdit::PasteText(const QString& Text)
{
    if (isReadOnly())
        return;
    const QString Pasted = Text.trimmed();
    const QChar Sep = FormatSettings().DateSeparator;
    const bool OnlyDateChars =
        !Pasted.isEmpty() && std::all_of(Pasted.begin(), Pasted.end(), [Sep](QChar C) { return C.isDigit() || C == Sep; });
    // A date written out with its separators replaces an empty or wholly
    // selected text as it stands; digits alone are typed one by one.
    const bool Replaces = selectedText().size() == text().size();
    if (OnlyDateChars && Replaces && Pasted.contains(Sep) && Pasted.size() <= maxLength()) {
        insert(Pasted);
        return;
    }
    const QString OldText = text();
    const int OldCursor = cursorPosition(), OldStart = selectionStart(), OldLength = int(selectedText().size());
    bool Refused = !OnlyDateChars;
    for (int I = 0; I < Pasted.size() && !Refused; ++I)
        Refused = !TypeChar(Pasted.at(I));
    if (!Refused)
        return;
    setText(OldText);
    if (OldStart >= 0)
        setSelection(OldStart, OldLength);
    else
        setCursorPosition(OldCursor);
    MessageBeep(TBeepKind::Warning);
}

void TDateEdit::keyPressEvent(QKeyEvent* Event)
{
    if (Event->matches(QKeySequence::Paste)) {
        PasteText(QGuiApplication::clipboard()->text());
        Event->accept();
        return;
    }
    const QString Typed = Event->text();
    const bool Printable = Typed.size() == 1 && Typed.at(0).isPrint() &&
                           !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (Printable && !isReadOnly()) {
        // Only digits and the separator, as in the other date edits.
        if (!TypeChar(Typed.at(0)))
            MessageBeep(TBeepKind::Warning);
        Event->accept();
        return;
    }
    QLineEdit::keyPressEvent(Event);
    if (Event->key() == Qt::Key_Down && (Event->modifiers() & Qt::AltModifier))
        AtControlEdge([this] { ButtonClick(); });
}

void TDateEdit::DoExit()
{
    if (StartsNonBlank(text())) {
        TDateTime Value = 0;
        if (TryReadShortDate(text(), Value)) {
            SetDate(Value);
        } else {
            MessageBox(QStringLiteral("ungültiges Datum : ") + text(), QString(), mbOK, mtWarning);
            setFocus();
        }
    } else {
        // An emptied edit holds no date any more (the text already told OnChange).
        FDate = 0;
    }
    HidePopup();
    if (OnExit)
        OnExit(this);
}

void TDateEdit::focusOutEvent(QFocusEvent* Event)
{
    QLineEdit::focusOutEvent(Event);
    if (CalPop && CalPop->isVisible())
        return;  // the calendar took the focus; it gives it back when it closes
    // So does the context menu.
    if (Event->reason() == Qt::PopupFocusReason || !Entry.Leave(*Event))
        return;
    AtControlEdge([this] { DoExit(); });
    KeepFocusAgainstPress(*this, *Event);
}

void TDateEdit::focusInEvent(QFocusEvent* Event)
{
    QLineEdit::focusInEvent(Event);
    Entry.Enter();
}

void TDateEdit::HidePopup()
{
    if (CalPop)
        CalPop->hide();
}

void TDateEdit::ButtonClick()
{
    TDateTime Value = 0;
    if (StartsNonBlank(text()) && TryReadShortDate(text(), Value))
        SetDate(Value);
    if (CalPop && CalPop->isVisible()) {
        CalPop->hide();
        return;
    }
    if (!CalPop && isReadOnly())
        return;
    delete CalPop;
    CalPop = nullptr;
    auto Fresh = std::make_unique<TfrmCalPop>(*this);
    CalPop = Fresh.release();
    CalPop->show();
    CalPop->setFocus();
}
