#include "tools/designer/plugin/DesignerPlugin.h"

#include "tools/designer/editors/ChartEditors.h"
#include "tools/designer/editors/Editors.h"
#include "tools/designer/editors/Registry.h"
#include "tools/designer/editors/TabPagesEditor.h"
#include "tools/designer/editors/Verbs.h"

#include "lib/jximports/controls/JXAnimatedLabel.h"
#include "lib/jximports/controls/JXButton.h"
#include "lib/jximports/controls/JXButtonEdit.h"
#include "lib/jximports/controls/JXCheckBox.h"
#include "lib/jximports/controls/JXColorCombo.h"
#include "lib/jximports/controls/JXCombos.h"
#include "lib/jximports/controls/JXElectronic.h"
#include "lib/jximports/controls/JXDBComps.h"
#include "lib/jximports/controls/JXFloatEdit.h"
#include "lib/jximports/controls/JXHyperlink.h"
#include "lib/jximports/controls/JXImage.h"
#include "lib/jximports/controls/JXLabel.h"
#include "lib/jximports/controls/JXStatusBar.h"
#include "lib/jximports/controls/JXTabPages.h"
#include "lib/jximports/controls/TApplication.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/MsgBox.h"
#include "lib/kalvorutil/chart/KesparReport.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/kalvorutil/chart/Zschema.h"
#include "lib/kalvorutil/controls/ButWin.h"
#include "lib/kalvorutil/controls/DPaintBox.h"
#include "lib/kalvorutil/controls/Label3D.h"
#include "lib/kalvorutil/controls/MsgScrollBox.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "platform/engine/TSession.h"

#include <QtDesigner/QDesignerContainerExtension>
#include <QtDesigner/QDesignerDynamicPropertySheetExtension>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QDesignerFormWindowCursorInterface>
#include <QtDesigner/QDesignerFormWindowInterface>
#include <QtDesigner/QDesignerMetaDataBaseInterface>
#include <QtDesigner/QDesignerObjectInspectorInterface>
#include <QtDesigner/QDesignerPropertySheetExtension>
#include <QtDesigner/QDesignerTaskMenuExtension>
#include <QtDesigner/QExtensionFactory>
#include <QtDesigner/QExtensionManager>

#include <QAction>
#include <QEvent>
#include <QImage>
#include <QTranslator>
#include <QHash>
#include <QSet>
#include <QUndoCommand>
#include <QUndoStack>
#include <QListWidget>
#include <QIcon>
#include <QPixmap>

#include <memory>

namespace {

using namespace DesignTime;

const TOfferedWidget* OfferedFor(const QObject* Object)
{
    static const std::vector<TOfferedWidget> All = OfferedWidgets();
    if (!Object)
        return nullptr;
    for (const TOfferedWidget& W : All)
        if (Object->metaObject()->className() == W.ClassName)
            return &W;
    return nullptr;
}

// A value the widget carries as a dynamic property (the help context) is
// stored in the form only once Designer's property sheet knows it; it is
// added there as a dynamic property, which the form file keeps.
void MakeKnown(QDesignerFormWindowInterface* Form, QWidget* Widget, const QString& Name, const QVariant& Value)
{
    QExtensionManager* Manager = Form->core() ? Form->core()->extensionManager() : nullptr;
    if (!Manager)
        return;
    auto* Sheet = qt_extension<QDesignerPropertySheetExtension*>(Manager, Widget);
    if (!Sheet || Sheet->indexOf(Name) >= 0)
        return;
    auto* Dynamic = qt_extension<QDesignerDynamicPropertySheetExtension*>(Manager, Widget);
    if (Dynamic && Dynamic->dynamicPropertiesAllowed() && Dynamic->canAddDynamicProperty(Name))
        Dynamic->addDynamicProperty(Name, Value);
}

// Has Designer save a property the control changed itself.
void MarkChanged(QWidget* Widget, const char* Name)
{
    QDesignerFormWindowInterface* Form = QDesignerFormWindowInterface::findFormWindow(Widget);
    if (!Form || !Form->core())
        return;
    if (auto* Sheet = qt_extension<QDesignerPropertySheetExtension*>(Form->core()->extensionManager(), Widget))
        if (const int Index = Sheet->indexOf(QString::fromLatin1(Name)); Index >= 0)
            Sheet->setChanged(Index, true);
}

// Writes through the form window's cursor when the widget sits on a form,
// so that the change can be undone, marks the form modified and is saved.
TPropertyWriter CursorWriter()
{
    return [](QWidget* Widget, const QString& Name, const QVariant& Value) {
        if (auto* Form = QDesignerFormWindowInterface::findFormWindow(Widget)) {
            // A property kept out of the property editor (the notebook's tab
            // lines) is refused by the cursor: it is stored as changed.
            auto* Sheet = qt_extension<QDesignerPropertySheetExtension*>(Form->core()->extensionManager(), Widget);
            if (const int Index = Sheet ? Sheet->indexOf(Name) : -1; Index >= 0 && !Sheet->isVisible(Index)) {
                Sheet->setProperty(Index, Value);
                Sheet->setChanged(Index, true);
                Form->setDirty(true);
                return;
            }
            MakeKnown(Form, Widget, Name, Value);
            Form->cursor()->setWidgetProperty(Widget, Name, Value);
            Form->setDirty(true);
        } else {
            WriteDirect(Widget, Name, Value);
        }
    };
}

// Designer saves only the pages it manages, with only the properties marked
// changed in their property sheets. Pages come from the page-list editor and
// from forms of earlier versions without Designer knowing them: each is made
// known, with its caption, colour and help context, whenever Designer asks
// for it.
void ManagePage(QWidget* Page)
{
    QDesignerFormWindowInterface* Form = Page ? QDesignerFormWindowInterface::findFormWindow(Page) : nullptr;
    if (!Form || !Form->core())
        return;
    QDesignerFormEditorInterface* Core = Form->core();
    if (auto* Box = qobject_cast<TJXCustomScrollBox*>(Page))
        Box->SetKeepChildren(true);
    if (!Core->metaDataBase()->item(Page)) {
        if (Page->objectName().isEmpty())
            Page->setObjectName(QStringLiteral("tabPage"));
        Core->metaDataBase()->add(Page);
        Form->ensureUniqueObjectName(Page);
    }
    if (auto* Sheet = qt_extension<QDesignerPropertySheetExtension*>(Core->extensionManager(), Page))
        for (const char* Name : {"Caption", "Color", "HelpContext"})
            if (const int Index = Sheet->indexOf(QString::fromLatin1(Name)); Index >= 0)
                Sheet->setChanged(Index, true);
}

void ManagePages(QWidget* Widget)
{
    if (auto* Pages = qobject_cast<TJXTabPages*>(Widget))
        for (int I = 0; I < Pages->PageCount(); ++I)
            ManagePage(Pages->Page(I));
}

QList<QWidget*> SelectionOf(QWidget* Widget)
{
    QList<QWidget*> Result;
    if (auto* Form = QDesignerFormWindowInterface::findFormWindow(Widget)) {
        QDesignerFormWindowCursorInterface* Cursor = Form->cursor();
        for (int I = 0; I < Cursor->selectedWidgetCount(); ++I)
            Result << Cursor->selectedWidget(I);
    }
    if (!Result.contains(Widget))
        Result.prepend(Widget);
    return Result;
}

TTabPageOps DesignerTabPageOps(TJXTabPages& Pages);

class TTaskMenu : public QObject, public QDesignerTaskMenuExtension {
    Q_OBJECT
    Q_INTERFACES(QDesignerTaskMenuExtension)
public:
    TTaskMenu(QWidget* Widget, const TOfferedWidget& Offered, QObject* Parent) : QObject(Parent), Widget(Widget)
    {
        const QString Default = DefaultVerb(Offered.ClassName);
        for (const QString& Verb : ComponentVerbs(Offered.ClassName) + PropertyVerbs(Offered.Library)) {
            // A separator has no text, or its "-" would show beside the line.
            auto* Action = new QAction(Verb == Verbs::Separator ? QString() : Verb, this);
            if (Verb == Verbs::Separator) {
                Action->setSeparator(true);
            } else {
                connect(Action, &QAction::triggered, this, [this, Verb] { Run(Verb); });
            }
            if (Verb == Default)
                DefaultAction = Action;
            Actions << Action;
        }
    }

    QList<QAction*> taskActions() const override { return Actions; }
    QAction* preferredEditAction() const override { return DefaultAction; }

private:
    void Run(const QString& Verb)
    {
        if (!Widget)
            return;
        const TPropertyWriter Write = CursorWriter();
        bool Changed = false;
        // An editor's error must not unwind into Designer.
        try {
            if (Verb == Verbs::HintEditor)
                Changed = RunHintEditor(Widget->window(), SelectionOf(Widget), Write);
            else if (Verb == Verbs::JXHintEditor)
                Changed = RunJXHintEditor(Widget->window(), Widget, Write);
            else if (Verb == Verbs::HelpContext)
                Changed = RunHelpContextEditor(Widget->window(), SelectionOf(Widget), Write);
            else if (auto* Pages = qobject_cast<TJXTabPages*>(Widget.data()); Pages && Verb == Verbs::TabPagesItems)
                Changed = RunTabPagesEditor(*Pages, DesignerTabPageOps(*Pages), Write);
            else
                Changed = RunComponentVerb(Verb, Widget, Write);
        } catch (const std::exception& Error) {
            MessageDlg(QString::fromUtf8(Error.what()), mtError, mbOK);
        }
        if (Changed) {
            ManagePages(Widget);
            if (auto* Form = QDesignerFormWindowInterface::findFormWindow(Widget.data()))
                Form->setDirty(true);
        }
    }

    QPointer<QWidget> Widget;
    QList<QAction*> Actions;
    QAction* DefaultAction = nullptr;
};

class TTaskMenuFactory : public QExtensionFactory {
public:
    explicit TTaskMenuFactory(QExtensionManager* Parent) : QExtensionFactory(Parent) {}

protected:
    QObject* createExtension(QObject* Object, const QString& Iid, QObject* Parent) const override
    {
        if (Iid != Q_TYPEID(QDesignerTaskMenuExtension))
            return nullptr;
        auto* Widget = qobject_cast<QWidget*>(Object);
        const TOfferedWidget* Offered = OfferedFor(Object);
        if (!Widget || !Offered)
            return nullptr;
        return new TTaskMenu(Widget, *Offered, Parent);
    }
};

// The notebooks' pages as Designer's pages: a control dropped on a notebook
// goes on the page shown. A page removed goes with its tab line and stays
// alive, hidden on the form, so that Designer can undo the removal; put back
// (undo, or the page of a form being read) it fills its tab line, or gets
// its old one back when the notebook has a line for every page. A sheet has
// its one page.
class TPagesContainer : public QObject, public QDesignerContainerExtension {
    Q_OBJECT
    Q_INTERFACES(QDesignerContainerExtension)
public:
    TPagesContainer(TJXTabPages* Pages, QObject* Parent) : QObject(Parent), Pages(Pages) {}
    TPagesContainer(TJXTabSheet* Sheet, QObject* Parent) : QObject(Parent), Sheet(Sheet) {}

    int count() const override { return Pages ? Pages->PageCount() : Sheet ? 1 : 0; }
    QWidget* widget(int Index) const override
    {
        TJXTabPage* Page = Pages ? Pages->Page(Index) : Sheet && Index == 0 ? Sheet->Page() : nullptr;
        ManagePage(Page);
        return Page;
    }
    int currentIndex() const override { return Pages ? Pages->Index() : Sheet ? 0 : -1; }
    void setCurrentIndex(int Index) override
    {
        if (Pages && Index >= 0 && Index < Pages->PageCount() && Index < Pages->Items().size())
            Pages->SetIndex(std::int16_t(Index));
    }
    // Designer's own new page would be a plain widget, not a notebook page:
    // pages are added with the page-list editor.
    bool canAddWidget() const override { return false; }
    void addWidget(QWidget* Page) override { insertWidget(count(), Page); }
    void insertWidget(int Index, QWidget* Page) override
    {
        if (Sheet) {
            Sheet->AddPage(Page);
            return;
        }
        auto* TabPage = qobject_cast<TJXTabPage*>(Page);
        if (!Pages || !TabPage)
            return;
        if (Pages->PageCount() < Pages->Items().size()) {
            Pages->InsertPage(Index, TabPage);
            return;
        }
        const QString Line = Lines.take(TabPage);
        Pages->InsertTab(Index, Line.isEmpty() ? TabPage->PageCaption() : Line, TabPage);
        ManagePage(TabPage);
    }
    // The last page stays, as the page-list editor keeps it.
    bool canRemove(int Index) const override
    {
        return Pages && Index >= 0 && Index < Pages->PageCount() && Pages->Items().size() > 1;
    }
    void remove(int Index) override
    {
        if (!canRemove(Index))
            return;
        const QString Line = Pages->Items().value(Index);
        TJXTabPage* Page = Pages->TakeTab(Index);
        if (!Page)
            return;
        Lines.insert(Page, Line);
        connect(Page, &QObject::destroyed, this, [this, Page] { Lines.remove(Page); });
        if (auto* Form = QDesignerFormWindowInterface::findFormWindow(Pages.data()))
            Page->setParent(Form);
    }

private:
    QPointer<TJXTabPages> Pages;
    QPointer<TJXTabSheet> Sheet;
    // The tab lines of the pages removed, for their way back.
    QHash<QObject*, QString> Lines;
};

// A page added or deleted in the page-list editor, as one step of the
// form's undo history. The page goes through the notebook's container, as
// Designer's own page commands do, and a deleted page is kept for undo: the
// object inspector, the selection and earlier undo steps never meet a page
// freed behind Designer's back.
class TPageCommand : public QUndoCommand {
public:
    // Deletes the page at Position.
    TPageCommand(QDesignerFormWindowInterface* Form, TJXTabPages* Pages, int Position)
        : QUndoCommand(QStringLiteral("Seite löschen")), Form(Form), Pages(Pages), Position(Position), Adding(false)
    {
    }
    // Adds a new page with its tab line at Position.
    TPageCommand(QDesignerFormWindowInterface* Form, TJXTabPages* Pages, int Position, const QString& Line,
                 TColor Color, int HelpContext)
        : QUndoCommand(QStringLiteral("Seite hinzufügen")), Form(Form), Pages(Pages), Position(Position),
          Adding(true), Line(Line), Color(Color), HelpContext(HelpContext)
    {
    }

    void redo() override { Adding ? Add() : Remove(); }
    void undo() override { Adding ? Remove() : Add(); }

private:
    QDesignerContainerExtension* Container() const
    {
        return Form && Pages ? qt_extension<QDesignerContainerExtension*>(Form->core()->extensionManager(), Pages.data())
                             : nullptr;
    }
    void Add()
    {
        if (!Pages)
            return;
        Form->clearSelection(false);
        if (!Page) {
            Page = Pages->InsertTab(Position, Line, Color, HelpContext);
            ManagePage(Page);
        } else if (QDesignerContainerExtension* C = Container()) {
            Page->setParent(Pages);
            C->insertWidget(Position, Page);
        }
        if (QDesignerContainerExtension* C = Container())
            C->setCurrentIndex(Position);
        Refresh();
    }
    void Remove()
    {
        if (!Pages)
            return;
        Form->clearSelection(false);
        if (QDesignerContainerExtension* C = Container()) {
            Page = Pages->Page(Position);
            if (!C->canRemove(Position))
                throw EInvalidOperation(QStringLiteral("TJXTabPages benötigt mindestens ein TabPage!"));
            C->remove(Position);
        }
        Refresh();
    }
    void Refresh()
    {
        if (Form->core()->objectInspector())
            Form->core()->objectInspector()->setFormWindow(Form);
        Form->emitSelectionChanged();
    }

    QPointer<QDesignerFormWindowInterface> Form;
    QPointer<TJXTabPages> Pages;
    QPointer<TJXTabPage> Page;
    int Position;
    bool Adding;
    QString Line;
    TColor Color = 0;
    int HelpContext = 0;
};

// A tab moved or edited in the page-list editor, as one step of the form's
// undo history: a later undo of an added page then finds the page where the
// step left it.
class TTabCommand : public QUndoCommand {
public:
    using TStep = std::function<void(TJXTabPages&)>;
    TTabCommand(const QString& Text, QDesignerFormWindowInterface* Form, TJXTabPages* Pages, TStep Do, TStep Undo)
        : QUndoCommand(Text), Form(Form), Pages(Pages), Do(std::move(Do)), Undo(std::move(Undo))
    {
    }
    void redo() override { Run(Do); }
    void undo() override { Run(Undo); }

private:
    void Run(const TStep& Step)
    {
        if (!Form || !Pages)
            return;
        Form->clearSelection(false);
        Step(*Pages);
        ManagePages(Pages);
        if (Form->core()->objectInspector())
            Form->core()->objectInspector()->setFormWindow(Form);
        Form->emitSelectionChanged();
    }

    QPointer<QDesignerFormWindowInterface> Form;
    QPointer<TJXTabPages> Pages;
    TStep Do, Undo;
};

// The page-list editor's changes as steps of the form's undo history; a
// notebook on no form edits its pages itself.
TTabPageOps DesignerTabPageOps(TJXTabPages& Pages)
{
    QDesignerFormWindowInterface* Form = QDesignerFormWindowInterface::findFormWindow(&Pages);
    if (!Form || !Form->commandHistory())
        return DirectTabPageOps(Pages);
    QPointer<QDesignerFormWindowInterface> HeldForm(Form);
    QPointer<TJXTabPages> Held(&Pages);
    return {[HeldForm, Held](int Position, const QString& Line, TColor Color, int HelpContext) {
                if (HeldForm && Held)
                    HeldForm->commandHistory()->push(
                        new TPageCommand(HeldForm, Held, Position, Line, Color, HelpContext));
            },
            [HeldForm, Held](int Position) {
                if (HeldForm && Held)
                    HeldForm->commandHistory()->push(new TPageCommand(HeldForm, Held, Position));
            },
            [HeldForm, Held](int Position, int Direction) {
                if (!HeldForm || !Held)
                    return;
                HeldForm->commandHistory()->push(new TTabCommand(
                    QStringLiteral("Seite verschieben"), HeldForm, Held,
                    [Position, Direction](TJXTabPages& P) { P.SwapTab(Position, Direction); },
                    [Position, Direction](TJXTabPages& P) { P.SwapTab(Position + Direction, -Direction); }));
            },
            [HeldForm, Held](int Position, const QString& Line, int HelpContext, TColor Color) {
                if (!HeldForm || !Held || Position < 0 || Position >= Held->Items().size())
                    return;
                const TJXTabPage* Page = Held->Page(Position);
                const QString OldLine = Held->Items().at(Position);
                const int OldHelp = Page ? Page->HelpContext : 0;
                const TColor OldColor = Page ? Page->Color() : Held->Color();
                HeldForm->commandHistory()->push(new TTabCommand(
                    QStringLiteral("Seite bearbeiten"), HeldForm, Held,
                    [=](TJXTabPages& P) { P.ReplaceTab(Position, Line, HelpContext, Color); },
                    [=](TJXTabPages& P) { P.ReplaceTab(Position, OldLine, OldHelp, OldColor); }));
            }};
}

class TContainerFactory : public QExtensionFactory {
public:
    explicit TContainerFactory(QExtensionManager* Parent) : QExtensionFactory(Parent) {}

protected:
    QObject* createExtension(QObject* Object, const QString& Iid, QObject* Parent) const override
    {
        if (Iid != Q_TYPEID(QDesignerContainerExtension))
            return nullptr;
        if (auto* Pages = qobject_cast<TJXTabPages*>(Object))
            return new TPagesContainer(Pages, Parent);
        if (auto* Sheet = qobject_cast<TJXTabSheet*>(Object))
            return new TPagesContainer(Sheet, Parent);
        return nullptr;
    }
};

// The dot-matrix panel counts its cells and lines anew when it is resized
// or snaps to the size its dots need. The counts are saved with the form
// then: a form read again sets them after its size, instead of keeping the
// counts that size gives with the default dots.
class TCountsKept : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Resize)
            for (const char* Name : {"PixelChars", "PixelLines"})
                MarkChanged(static_cast<QWidget*>(Watched), Name);
        return false;
    }
};

// The rich edit keeps its text as HTML in the form; its plain text is what
// it shows.
QString ShownText(const QWidget& W, const QByteArray& Property)
{
    return W.property(Property == "html" ? "plainText" : Property.constData()).toString();
}

void SetShownText(QWidget& W, const QByteArray& Property, const QString& Text)
{
    W.setProperty(Property == "html" ? "plainText" : Property.constData(), Text);
}

// A control with a caption or a text dropped on a form takes its name as
// that caption or text, and follows a rename while it is still the name, as
// the class library's controls with a caption do; it is saved with the
// form. The data controls show their name only in Designer (design mode).
void FollowNameWithText(QWidget* W)
{
    const QByteArray Property = NameTextProperty(QString::fromLatin1(W->metaObject()->className()));
    if (Property.isEmpty())
        return;
    auto Previous = std::make_shared<QString>();
    QObject::connect(W, &QObject::objectNameChanged, W, [W, Property, Previous](const QString& Name) {
        if (const QString Text = ShownText(*W, Property); Text.isEmpty() || Text == *Previous) {
            SetShownText(*W, Property, Name);
            MarkChanged(W, Property.constData());
        }
        *Previous = Name;
    });
}

// A name as wide as the control's drop size shows whole: the drop size
// grows until the name adds as many pixels to the control's picture as it
// does with room to spare.
int PixelsOfName(QWidget& W, const QByteArray& Property, const QString& Name, QSize Size)
{
    W.resize(Size);
    SetShownText(W, Property, QString());
    const QImage Without = W.grab().toImage();
    SetShownText(W, Property, Name);
    const QImage With = W.grab().toImage();
    int Pixels = 0;
    for (int Y = 0; Y < std::min(With.height(), Without.height()); ++Y)
        for (int X = 0; X < std::min(With.width(), Without.width()); ++X)
            Pixels += With.pixel(X, Y) != Without.pixel(X, Y) ? 1 : 0;
    return Pixels;
}

QSize SizeShowingName(const TOfferedWidget& Offered, const QString& Name)
{
    // The controls that draw their name on one line, with no frame that
    // the name would move: the check boxes and the hyperlink.
    static const QSet<QString> OneLine = {"TJXCheckBox", "TJXDBCheckBox", "TJXHyperlink"};
    const QByteArray Property = NameTextProperty(Offered.ClassName);
    QSize Size = Offered.DefaultSize;
    if (Property.isEmpty() || Name.isEmpty() || !OneLine.contains(Offered.ClassName))
        return Size;
    std::unique_ptr<QWidget> Sample(Offered.Create(nullptr));
    Sample->setAttribute(Qt::WA_DontShowOnScreen);
    constexpr int Room = 400;
    const int Whole = PixelsOfName(*Sample, Property, Name, Size + QSize(Room, 0));
    while (Size.width() < Offered.DefaultSize.width() + Room && PixelsOfName(*Sample, Property, Name, Size) < Whole)
        Size.rwidth() += 2;
    return Size;
}

// Controls that look otherwise in Designer than in the program: owner-drawn
// and data panels, data controls without a field and labels without a
// caption show their name, an empty image and the tool bar a dashed frame.
void SwitchOnDesignMode(QWidget* W)
{
    if (auto* Bar = qobject_cast<TJXStatusBar*>(W))
        Bar->SetDesigning(true);
    else if (auto* Image = qobject_cast<TJXImage*>(W))
        Image->SetDesigning(true);
    else if (auto* Edit = qobject_cast<TJXDBButtonEdit*>(W))
        Edit->SetDesigning(true);
    else if (auto* Float = qobject_cast<TJXDBFloatEdit*>(W))
        Float->SetDesigning(true);
    else if (auto* Combo = qobject_cast<TJXCustomDBComboBox*>(W))
        Combo->SetDesigning(true);
    else if (auto* Label = qobject_cast<TLabel3D*>(W))
        Label->SetDesigning(true);
    else if (auto* Tools = qobject_cast<TButWin*>(W))
        Tools->SetDesigning(true);
    else if (auto* Chart = qobject_cast<TZahnSchema*>(W))
        Chart->SetDesigning(true);
    else if (auto* Photo = qobject_cast<TZahnschemaPhoto*>(W))
        Photo->SetDesigning(true);
    else if (auto* Button = qobject_cast<TJXButton*>(W))
        Button->SetDesigning(true);
    else if (auto* DBEdit = qobject_cast<T_DBEdit*>(W))
        DBEdit->SetDesigning(true);
    else if (auto* DBCombo = qobject_cast<T_DBComboBox*>(W))
        DBCombo->SetDesigning(true);
    else if (auto* PaintBox = qobject_cast<TDPaintBox*>(W))
        PaintBox->SetDesigning(true);
    else if (auto* Lookup = qobject_cast<TJXDBComboBoxEx*>(W))
        Lookup->SetDesigning(true);
    else if (auto* Report = qobject_cast<tKesparReport*>(W))
        Report->SetDesigning(true);
    else if (auto* Memo = qobject_cast<T_DBMemo*>(W))
        Memo->SetDesigning(true);
    else if (auto* DataLabel = qobject_cast<TJXDBLabel*>(W))
        DataLabel->SetDesigning(true);
    else if (auto* Matrix = qobject_cast<TJXLCDPanel*>(W))
        Matrix->installEventFilter(new TCountsKept(Matrix));
    FollowNameWithText(W);
}

// A picture of the control for the widget box, readable at the box's 22
// pixels: a long, low control (a status bar, a meter, an edit) shrunk whole
// would be a thin line, so the icon shows its left end, framed.
QIcon RenderIcon(const TOfferedWidget& Offered)
{
    std::unique_ptr<QWidget> Sample(Offered.Create(nullptr));
    Sample->setAttribute(Qt::WA_DontShowOnScreen);
    Sample->resize(Offered.DefaultSize);
    QPixmap Shot = Sample->grab();
    if (Shot.isNull()) {
        Shot = QPixmap(Offered.DefaultSize);
        Shot.fill(Qt::lightGray);
    }
    return QIcon(IconOf(Shot.toImage()));
}

// A container's add-page method, which Designer writes into the forms it
// saves, so that a form loader hands the pages to the container.
QString AddPageXml(const QString& ClassName)
{
    const QString Method = AddPageMethod(ClassName);
    if (Method.isEmpty())
        return QString();
    return QStringLiteral(" <customwidgets>\n  <customwidget>\n   <class>%1</class>\n"
                          "   <addpagemethod>%2</addpagemethod>\n  </customwidget>\n </customwidgets>\n")
        .arg(ClassName, Method);
}

}  // namespace

namespace {

// The name the widget box gives a dropped control: the class name without
// its "T" or "T_", starting in lower case ("jXLabel", "dBEdit").
QString DropName(const QString& ClassName)
{
    QString Name = ClassName.mid(ClassName.startsWith(QLatin1String("T_")) ? 2 : 1);
    if (!Name.isEmpty())
        Name[0] = Name[0].toLower();
    return Name;
}

}  // namespace

struct TDesignerWidget::TData {
    TOfferedWidget Offered;
    bool InWidgetBox;
    mutable QIcon Icon;
    mutable QSize DropSize;

    QSize SizeAtDrop() const
    {
        if (!DropSize.isValid())
            DropSize = SizeShowingName(Offered, DropName(Offered.ClassName));
        return DropSize;
    }
};

TDesignerWidget::TDesignerWidget(const TOfferedWidget& Offered, QObject* Parent, bool InWidgetBox)
    : QObject(Parent), Data(new TData{Offered, InWidgetBox, {}, {}})
{
}

TDesignerWidget::~TDesignerWidget()
{
    delete Data;
}

QString TDesignerWidget::name() const
{
    return Data->Offered.ClassName;
}

QString TDesignerWidget::group() const
{
    return Data->Offered.Page;
}

QString TDesignerWidget::toolTip() const
{
    return Data->Offered.ToolTip;
}

QString TDesignerWidget::whatsThis() const
{
    return Data->Offered.ToolTip;
}

QString TDesignerWidget::includeFile() const
{
    return Data->Offered.Include;
}

QIcon TDesignerWidget::icon() const
{
    if (Data->Icon.isNull())
        Data->Icon = RenderIcon(Data->Offered);
    return Data->Icon;
}

bool TDesignerWidget::isContainer() const
{
    return Data->Offered.Container;
}

QWidget* TDesignerWidget::createWidget(QWidget* Parent)
{
    QWidget* W = Data->Offered.Create(Parent);
    W->resize(Data->SizeAtDrop());
    // Controls put on a scroll box in Designer stay the box's own children,
    // which Designer keeps in the form; a form loader outside Designer hands
    // them to the box's scrolling contents.
    if (auto* Box = qobject_cast<TJXCustomScrollBox*>(W))
        Box->SetKeepChildren(true);
    if (auto* Box = qobject_cast<TMsgScrollingWinControl*>(W))
        Box->SetKeepChildren(true);
    // The colour lists fill themselves with their default colours at once;
    // in Designer the list is an item view's items, which a form brings, so
    // they start empty and fill themselves only when shown without items.
    if (auto* Combo = qobject_cast<TJXColorCombo*>(W))
        Combo->SetItems({});
    if (auto* List = qobject_cast<TJXColorList*>(W)) {
        List->SetItems({});
        // Designer keeps a list widget's items by the role its item editor
        // sets; the colours the list fills itself with get it too, or the
        // form would keep them without their names.
        QObject::connect(List->model(), &QAbstractItemModel::rowsInserted, List,
                         [List](const QModelIndex&, int First, int Last) {
                             for (int I = First; I <= Last; ++I)
                                 if (QListWidgetItem* Item = List->item(I);
                                     Item && !Item->data(Qt::DisplayPropertyRole).isValid())
                                     Item->setData(Qt::DisplayPropertyRole, Item->text());
                         });
    }
    // Form > Preview builds the form as the program runs it, on no form
    // window: no design mode there.
    if (!QDesignerFormWindowInterface::findFormWindow(Parent))
        return W;
    SwitchOnDesignMode(W);
    // The animated label previews its animation and shows its name; the
    // name it took as its text is saved with the form, so the program shows
    // it too.
    if (auto* Label = qobject_cast<TJXAnimatedLabel*>(W)) {
        Label->SetDesignTime(true);
        QObject::connect(Label, &QObject::objectNameChanged, Label, [Label] { MarkChanged(Label, "_Text"); });
    }
    return W;
}

void TDesignerWidget::initialize(QDesignerFormEditorInterface* Core)
{
    if (Initialized)
        return;
    Initialized = true;
    // Designer's title bars add its name after every title: the boxes the
    // plugin and its controls show make room for it.
    SetMsgTitlesWithHostName(true);
    // The editors' file dialogs and boxes speak German, as in the program.
    static const QTranslator* GermanTexts = InstallGermanToolkitTexts();
    (void)GermanTexts;
    // A form's charts and planning view name the program's databases
    // ("Daruze"): known from the start, as in the program, a form read in a
    // fresh Designer finds their folders.
    static const bool DatabasesKnown = [] {
        try {
            ProgrammDatenbankenRegistrieren(TSession::Default());
        } catch (const std::exception& Error) {
            MessageDlg(QString::fromUtf8(Error.what()), mtError, mbOK);
        }
        return true;
    }();
    (void)DatabasesKnown;
    // The collection registers the task menus once, with the first widget.
    if (Core && Core->extensionManager() && parent()) {
        static QObject* Registered = nullptr;
        if (Registered != Core->extensionManager()) {
            Registered = Core->extensionManager();
            static_cast<TDesignerCollection*>(parent())->registerTaskMenus(Core->extensionManager());
        }
    }
}

QString TDesignerWidget::domXml() const
{
    // Without XML the widget box leaves the class out.
    if (!Data->InWidgetBox)
        return QString();
    const QString Name = DropName(Data->Offered.ClassName);
    return QStringLiteral("<ui language=\"c++\">\n"
                          " <widget class=\"%1\" name=\"%2\">\n"
                          "  <property name=\"geometry\">\n"
                          "   <rect><x>0</x><y>0</y><width>%3</width><height>%4</height></rect>\n"
                          "  </property>\n"
                          "%5"
                          " </widget>\n"
                          "%6"
                          "</ui>\n")
        .arg(Data->Offered.ClassName, Name)
        .arg(Data->SizeAtDrop().width())
        .arg(Data->SizeAtDrop().height())
        .arg(DropProperties(Data->Offered.ClassName), AddPageXml(Data->Offered.ClassName));
}

TDesignerCollection::TDesignerCollection(QObject* Parent) : QObject(Parent)
{
    for (const TOfferedWidget& Offered : OfferedWidgets())
        Widgets << new TDesignerWidget(Offered, this);
    for (const TOfferedWidget& Inner : InnerWidgets())
        Widgets << new TDesignerWidget(Inner, this, false);
}

void TDesignerCollection::registerTaskMenus(QExtensionManager* Manager)
{
    Manager->registerExtensions(new TTaskMenuFactory(Manager), Q_TYPEID(QDesignerTaskMenuExtension));
    Manager->registerExtensions(new TContainerFactory(Manager), Q_TYPEID(QDesignerContainerExtension));
}

#include "DesignerPlugin.moc"
