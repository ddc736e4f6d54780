/*
 * Runs the designer's property editors and component menu entries. Each Run function opens a
 * dialog on the widget's present value and hands the result to the caller's TPropertyWriter, which
 * decides how it is stored; WriteDirect is the writer that sets the widget itself.
 * RunComponentVerb picks the editor from the verb and the widget's type. Some editors change the
 * live control while they are open, so their result is read back from the control and then written
 * through the writer. The Run functions return true when something was written and false when the
 * user cancelled or nothing applied.
 */
#include <QColorDialog>
#include <QGuiApplication>
#include "tools/designer/editors/Editors.h"

#include "tools/designer/editors/ChartEditors.h"
#include "tools/designer/editors/DateProperty.h"
#include "tools/designer/editors/HintEditor.h"
#include "tools/designer/editors/GlyphsEditor.h"
#include "tools/designer/editors/HintText.h"
#include "tools/designer/editors/OutlookBarEditor.h"
#include "tools/designer/editors/PanelsEditor.h"
#include "tools/designer/editors/TabPagesEditor.h"
#include "tools/designer/editors/ToolEdit.h"
#include "tools/designer/editors/Verbs.h"

#include "lib/jximports/controls/JXButton.h"
#include "lib/jximports/controls/JXFloatEdit.h"
#include "lib/jximports/controls/JXOutlookBar.h"
#include "lib/jximports/controls/JXOutlookPage.h"
#include "lib/jximports/controls/JXTabPages.h"
#include "lib/jximports/controls/JXStatusBar.h"
#include "lib/jximports/controls/JXTabSet.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/kalvorutil/chart/Zschema.h"
#include "lib/kalvorutil/controls/ButWin.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/MsgBox.h"
#include "platform/engine/TSession.h"
#include "platform/help/HelpContext.h"
#include "platform/os/Exception.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace DesignTime {

namespace {

// "OK" and "Abbrechen" below a small dialog's contents.
void AddOkCancel(QDialog& Dialog, QVBoxLayout* Layout)
{
    // Appends to the layout, so it is called after the dialog's contents have been added. The
    // default button lets Enter accept the dialog.
    auto* Buttons = new QDialogButtonBox(&Dialog);
    Buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    Buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    QObject::connect(Buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
    QObject::connect(Buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
    Layout->addWidget(Buttons);
}

// A small dialog is at least as wide as its title needs beside the title
// bar's buttons, so the title shows whole.
void FitTitle(QDialog& Dialog)
{
    // Measures the title the dialog has now, so setWindowTitle must come first.
    Dialog.setMinimumWidth(TitleWidth(Dialog));
}

// A drop-down of values in a small dialog; false when cancelled.
bool ChooseValue(QWidget* Parent, const QString& Title, const QStringList& Values, QString& Value)
{
    // Value is both the starting text and the result, and stays untouched on cancel. The box is
    // editable, so the result may be a text that is not among Values; callers that need a certain
    // form must check it themselves.
    QDialog Dialog(Parent);
    Dialog.setWindowTitle(Title);
    auto* Layout = new QVBoxLayout(&Dialog);
    auto* Box = new QComboBox(&Dialog);
    Box->setEditable(true);
    Box->addItems(Values);
    // Set after the items are added, because filling an empty box selects its first entry. An
    // editable box also shows a text that is not in its list.
    Box->setCurrentText(Value);
    Layout->addWidget(Box);
    AddOkCancel(Dialog, Layout);
    FitTitle(Dialog);
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    Value = Box->currentText();
    return true;
}

// The platform's string-list editor for a tab strip's Items.
bool EditLines(QWidget* Parent, const QString& Title, QStringList& Lines)
{
    QDialog Dialog(Parent);
    Dialog.setWindowTitle(Title);
    auto* Layout = new QVBoxLayout(&Dialog);
    auto* Edit = new QPlainTextEdit(&Dialog);
    Edit->setPlainText(Lines.join(QLatin1Char('\n')));
    Layout->addWidget(Edit);
    AddOkCancel(Dialog, Layout);
    FitTitle(Dialog);
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    // Only empty lines at the end are dropped: "A", "", "B", "", "" becomes "A", "", "B". An empty
    // editor splits into one empty string, which the loop removes, so the list ends up empty.
    Lines = Edit->toPlainText().split(QLatin1Char('\n'));
    while (!Lines.isEmpty() && Lines.last().isEmpty())
        Lines.removeLast();
    return true;
}

// The help project of the source tree the plugin was built from, unless set.
QString& HelpFolder()
{
    // Returned by reference, so SetHelpProjectFolder replaces the folder for every later call.
    static QString Folder = QStringLiteral(QUORBEL_HELP_FOLDER);
    return Folder;
}

// Tabs and the selected tab; the pages are the control's child widgets,
// which the form keeps as they are.
void StoreTabPages(TJXTabPages& Pages, const TPropertyWriter& Write)
{
    // Read before Items is written, so that whatever this write does to the selection cannot alter
    // the stored Index. Index goes last, when the tabs it refers to are in place.
    const int Index = Pages.Index();
    Write(&Pages, QStringLiteral("Items"), Pages.Items());
    Write(&Pages, QStringLiteral("Index"), Index);
}

}  // namespace

int TitleWidth(const QWidget& Dialog)
{
    // Designer's title bars add its name after the editor's title.
    return MsgTitleWidth(MsgTitleAsShown(Dialog.windowTitle()));
}

QString HelpProjectFolder()
{
    return HelpFolder();
}

void SetHelpProjectFolder(const QString& Folder)
{
    HelpFolder() = Folder;
}

// The three named properties go through their own setters. For any other name setProperty is used,
// which adds a dynamic property when the widget's class declares none of that name.
void WriteDirect(QWidget* Widget, const QString& Name, const QVariant& Value)
{
    if (Name == QLatin1String("toolTip"))
        Widget->setToolTip(Value.toString());
    else if (Name == QLatin1String("statusTip"))
        Widget->setStatusTip(Value.toString());
    else if (Name == QLatin1String("helpContext"))
        SetHelpContext(Widget, Value.toInt());
    else
        Widget->setProperty(Name.toLatin1().constData(), Value);
}

QString HintOf(const QWidget* Widget)
{
    // A Hint property wins even when it is empty. Without one the text is joined from both tips:
    // "Öffnen" and "Öffnet eine Datei" give "Öffnen|Öffnet eine Datei", and without a status tip
    // no bar is added.
    const QVariant Own = Widget->property("Hint");
    if (Own.isValid())
        return Own.toString();
    return Widget->statusTip().isEmpty() ? Widget->toolTip() : Widget->toolTip() + QLatin1Char('|') + Widget->statusTip();
}

void WriteHint(QWidget* Widget, const QString& Hint, const TPropertyWriter& Write)
{
    const THintParts Parts = SplitHint(Hint);
    Write(Widget, QStringLiteral("toolTip"), Parts.Tip);
    Write(Widget, QStringLiteral("statusTip"), Parts.Status);
    // Looks at declared properties only, so a widget whose class has no Hint does not get a
    // dynamic one. Where it exists it must be written too, because HintOf reads it before the
    // tips.
    if (Widget->metaObject()->indexOfProperty("Hint") >= 0)
        Write(Widget, QStringLiteral("Hint"), Hint);
}

bool RunHintEditor(QWidget* Parent, const QList<QWidget*>& Selection, const TPropertyWriter& Write)
{
    if (Selection.isEmpty())
        return false;
    TfrmHintEditor Dialog(Parent);
    // The first selected widget supplies the starting text, but an accepted hint replaces that of
    // each selected widget, even where they differed before.
    Dialog.SetHint(HintOf(Selection.first()));
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    const QString Hint = Dialog.Hint();
    for (QWidget* W : Selection)
        WriteHint(W, Hint, Write);
    return true;
}

bool RunJXHintEditor(QWidget* Parent, QWidget* Widget, const TPropertyWriter& Write)
{
    TJXHintEditorForm Form(Parent);
    Form.SetHint(HintOf(Widget));
    bool Changed = false;
    // Apply writes while the form stays open. Those writes remain when the form is then cancelled,
    // so Changed must be set here as well as after OK.
    Form.OnApply = [&](const QString& Text) {
        WriteHint(Widget, Text, Write);
        Changed = true;
    };
    if (Form.exec() == QDialog::Accepted) {
        WriteHint(Widget, Form.JoinedText(), Write);
        Changed = true;
    }
    return Changed;
}

bool RunHelpContextEditor(QWidget* Parent, const QList<QWidget*>& Selection, const TPropertyWriter& Write)
{
    if (Selection.isEmpty())
        return false;
    // The search starts from the current directory and gets the set help folder as well; the
    // callback puts its questions to the user as Yes or No.
    const QString Project = FindHelpProject(QDir::current(), HelpFolder(), [](const QString& Question) {
        return MessageDlg(Question, mtError, mbYes | mbNo) == mrYes;
    });
    // An empty list would look like a project without topics.
    const QString Looked = Project.isEmpty() ? QDir::current().filePath(QStringLiteral("*.hpj")) : Project;
    // Raised before the topic dialog opens, so no property has been written. With no project
    // found, the message names the "*.hpj" pattern in the current directory.
    if (Project.isEmpty() || !QFileInfo(Project).isReadable())
        throw EFOpenError(QStringLiteral("Die Datei %1 kann nicht geöffnet werden.").arg(QDir::toNativeSeparators(Looked)));
    QString Value = QString::number(HelpContextOf(Selection.first()));
    if (!ChooseValue(Parent, Verbs::HelpContext, HelpTopics(Project), Value))
        return false;
    int Number = 0;
    // The drop-down accepts typed text, so it may not yield a number. In that case no widget is
    // written, not even the first.
    if (!HelpContextFromText(Value, Number))
        return false;
    for (QWidget* W : Selection)
        Write(W, QStringLiteral("helpContext"), Number);
    return true;
}

bool RunTabPagesEditor(TJXTabPages& Pages, const TTabPageOps& Ops, const TPropertyWriter& Write)
{
    TJXTabPagesEditorForm Form(&Pages, Ops, Pages.window());
    Form.exec();
    // The form's own record of changes decides, not how it was closed, since the pages may already
    // have been altered by then.
    if (!Form.Changed())
        return false;
    // The editor works on the live control; Designer stores only what
    // goes through its properties.
    StoreTabPages(Pages, Write);
    return true;
}

// Tests verb and widget type together, from the top down, and the first match returns. Tabbed
// pages are tested before the general tab set because TabPagesItems is accepted in both branches,
// and pages need their own editor instead of the plain line list.
bool RunComponentVerb(const QString& Verb, QWidget* Widget, const TPropertyWriter& Write)
{
    QWidget* Parent = Widget->window();
    if (Verb == Verbs::Zahnschema) {
        const QString File = QFileDialog::getOpenFileName(Parent, QStringLiteral("Zahnschema wählen"), QString(),
                                                         ZahnschemaFilter());
        if (File.isEmpty())
            return false;
        // The schematic chart shows the chosen picture at once; the
        // photographic one shows its picture only when active, which it never
        // is in the designer, so it is emptied.
        if (auto* Schema = qobject_cast<TZahnSchema*>(Widget)) {
            TBitmap Bild;
            Bild.LoadFromFile(File);
            Schema->SetBitmap(Bild);
            Schema->update();
        } else if (auto* Photo = qobject_cast<TZahnschemaPhoto*>(Widget)) {
            Photo->GetBitmap() = TBitmap();
            Photo->update();
        }
        // For "/bilder/Kranz.bmp" this writes DataBaseName "/bilder" and TableName "Kranz.DB"; a
        // schematic chart also gets Zahnkranz "[Kranz.BMP]".
        const TZahnschemaChoice Choice = ZahnschemaFromFile(File);
        Write(Widget, QStringLiteral("DataBaseName"), Choice.DataBaseName);
        Write(Widget, QStringLiteral("TableName"), Choice.TableName);
        // The form keeps the picture by its name.
        if (qobject_cast<TZahnSchema*>(Widget))
            Write(Widget, QStringLiteral("Zahnkranz"), ZahnkranzText(Choice.TableName));
        return true;
    }
    if (Verb == Verbs::DatabaseName || Verb == Verbs::TableName) {
        const bool Database = Verb == Verbs::DatabaseName;
        QString Value = Widget->property(Database ? "DataBaseName" : "TableName").toString();
        QStringList Values;
        // Registering and listing share the try block. If either throws, the drop-down still opens
        // with the current value, and a name can be typed.
        try {
            ProgrammDatenbankenRegistrieren(TSession::Default());
            Values = Database ? DatabaseNameValues(TSession::Default())
                              : TableNameValues(TSession::Default(), Widget->property("DataBaseName").toString());
        } catch (const std::exception&) {
            // An unknown database gives an empty list.
        }
        // The verb's text doubles as the dialog title.
        if (!ChooseValue(Parent, Verb, Values, Value))
            return false;
        Write(Widget, Database ? QStringLiteral("DataBaseName") : QStringLiteral("TableName"), Value);
        return true;
    }
    if (auto* Pages = qobject_cast<TJXTabPages*>(Widget); Pages && Verb == Verbs::TabPagesItems)
        return RunTabPagesEditor(*Pages, DirectTabPageOps(*Pages), Write);
    if (auto* TabSet = qobject_cast<TJXCustomTabSet*>(Widget)) {
        if (Verb == Verbs::NextPage || Verb == Verbs::PriorPage) {
            // With three tabs and Index 2, NextPage gives 3, which is outside the list, so it only
            // beeps. The selection does not wrap round.
            const int Index = TabSet->Index() + (Verb == Verbs::NextPage ? 1 : -1);
            // Only to a tab that exists and, on tabbed pages, has its page:
            // selecting a tab without page raises.
            auto* Pages = qobject_cast<TJXTabPages*>(Widget);
            if (Index < 0 || Index >= TabSet->Items().size() || (Pages && !Pages->Page(Index))) {
                MessageBeep(TBeepKind::Warning);
                return false;
            }
            Write(Widget, QStringLiteral("Index"), Index);
            return true;
        }
        if (Verb == Verbs::TabSetItems || Verb == Verbs::TabPagesItems) {
            // A copy is edited, so cancelling leaves the tabs alone and the new lines reach the
            // control only through Write.
            QStringList Lines = TabSet->Items();
            // Titled as the menu entry that opened it, dots included.
            if (!EditLines(Parent, Verb, Lines))
                return false;
            Write(Widget, QStringLiteral("Items"), Lines);
            return true;
        }
    }
    if (auto* Status = qobject_cast<TJXStatusBar*>(Widget); Status && Verb == Verbs::PanelsEdit) {
        TJXSBPanelsEditor Form(*Status, Parent);
        Form.exec();
        // The editor was given the status bar itself, so the new panels are read from the bar once
        // the form reports a change.
        if (!Form.Changed())
            return false;
        Write(Widget, QStringLiteral("Panels"), Status->PanelLines());
        return true;
    }
    if (qobject_cast<TJXDateEdit*>(Widget) &&
        (Verb == Verbs::DateValue || Verb == Verbs::DateValueMin || Verb == Verbs::DateValueMax)) {
        // The part of the verb before its first space is the property name, which serves for
        // reading, for the dialog title and for writing.
        const QString Name = Verb.section(QLatin1Char(' '), 0, 0);
        QString Text = DatePropertyText(Widget->property(Name.toLatin1().constData()).toDouble());
        if (!InputQuery(Name, QStringLiteral("Datum (TT.MM.JJJJ, leer für kein Datum):"), Text))
            return false;
        // The text is converted before Write is called, so a text that is no date raises
        // EConvertError and the property keeps its value.
        Write(Widget, Name, DatePropertyValue(Text));
        return true;
    }
    if (auto* Bar = qobject_cast<TButWin*>(Widget); Bar && Verb == Verbs::ToolEditor) {
        // The editor works on the bar itself; Designer's undo step takes the
        // old value from the bar when it is made, so the bar gets its old
        // buttons back first and the new ones through the step.
        const QStringList Before = Bar->ToolButtonLines();
        if (!EditToolBtns(*Bar, Parent))
            return false;
        // The new lines must be taken before the old ones are put back, or they would be lost.
        const QStringList After = Bar->ToolButtonLines();
        Bar->SetToolButtonLines(Before);
        Write(Widget, QStringLiteral("ToolButtons"), After);
        return true;
    }
    if (auto* Button = qobject_cast<TJXButton*>(Widget); Button && Verb == Verbs::GlyphsEdit) {
        TJXButtonGlyphsPropEdit Form(Button->Glyphs(), Parent);
        if (Form.exec() != QDialog::Accepted)
            return false;
        // Read from the button after OK, not from the form, which was opened on the button's
        // glyphs.
        Write(Widget, QStringLiteral("Glyphs"), Button->GlyphTexts());
        return true;
    }
    if (auto* Bar = qobject_cast<TJXOutlookBar*>(Widget)) {
        // The group editors work on this copy of the lines. Three verbs share one editor and
        // differ only in how it starts; a verb that matches none leaves Changed false, so nothing
        // is written.
        QStringList Lines = Bar->GroupLines();
        bool Changed = false;
        if (Verb == Verbs::OutlookGroups)
            Changed = EditOutlookGroups(Parent, Lines, TOutlookStart::AsTheyAre);
        else if (Verb == Verbs::AddGroup)
            Changed = EditOutlookGroups(Parent, Lines, TOutlookStart::NewGroup);
        else if (Verb == Verbs::AddEntry)
            Changed = EditOutlookGroups(Parent, Lines, TOutlookStart::NewEntry);
        else if (Verb == Verbs::OpenGroup)
            Changed = ChooseOpenOutlookGroup(Parent, Lines);
        if (Changed)
            Write(Widget, QStringLiteral("Groups"), Lines);
        return Changed;
    }
    // Reached when the verb does not fit the widget's type; nothing has been written.
    return false;
}

}  // namespace DesignTime

namespace DesignTime {

QString AnyCaseFilter(const QString& Caption, const QStringList& Extensions)
{
    // Shown as written; the file dialogs match the patterns in any case.
    QStringList Patterns;
    for (const QString& Extension : Extensions)
        Patterns << QStringLiteral("*.") + Extension;
    return Caption + QStringLiteral(" (") + Patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QString ZahnschemaFilter()
{
    return AnyCaseFilter(QStringLiteral("Zahnschemata"), {QStringLiteral("bmp")});
}

std::optional<QColor> ColorFromDialog(const QColor& Current, QWidget* Parent)
{
    QColorDialog Dialog(Current, Parent);
    // An empty result means cancelled, which keeps it apart from every colour the user could
    // choose.
    if (Dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return Dialog.selectedColor();
}

QString GlyphFilter()
{
    return AnyCaseFilter(QStringLiteral("Bilder"), {QStringLiteral("bmp"), QStringLiteral("png"), QStringLiteral("ico"),
                                                    QStringLiteral("jpg"), QStringLiteral("emf"), QStringLiteral("wmf")});
}

}  // namespace DesignTime
