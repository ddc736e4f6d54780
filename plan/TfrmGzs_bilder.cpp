// The tabs "Bilder" and "Videos" of the plan screen: their controls, the
// windows they open through the dialog factory, and how the session's
// pictures, title card, timer and position bar are shown.
#include "plan/TfrmGzs.h"

#include "lib/jximports/controls/JXImage.h"
#include "lib/jximports/controls/TForm.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "platform/os/FileNames.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QHBoxLayout>
#include <QSlider>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Runs a function when the watched widget is resized.
class TGroessenWaechter : public QObject {
public:
    // The watcher becomes a child of the widget, so Qt deletes the two together. Callers can
    // therefore create it with new and drop the pointer.
    TGroessenWaechter(QWidget* Widget, std::function<void()> Aktion) : QObject(Widget), Ausfuehren(std::move(Aktion))
    {
        Widget->installEventFilter(this);
    }
    bool eventFilter(QObject* Objekt, QEvent* Ereignis) override
    {
        if (Ereignis->type() == QEvent::Resize)
            Ausfuehren();
        // The base class returns false, so the widget still gets its own resize event afterwards.
        // The function runs before that, but width() and height() already report the new size.
        return QObject::eventFilter(Objekt, Ereignis);
    }

private:
    std::function<void()> Ausfuehren;
};

// "Bilder (*.bmp)|*.bmp" becomes "Bilder (*.bmp)".
QString QtFilter(const QString& Filter)
{
    // The filter alternates captions and masks, split at the bars. "Bilder|*.bmp;*.jpg" gives the
    // parts "Bilder" and "*.bmp;*.jpg" and ends as "Bilder (*.bmp *.jpg)", because Qt separates
    // masks by spaces.
    const QStringList Teile = Filter.split(QLatin1Char('|'));
    QStringList Ergebnis;
    // A last part without a partner is dropped. An empty filter splits into one empty part, so the
    // loop does not run and the result is empty.
    for (int i = 0; i + 1 < Teile.size(); i += 2)
        Ergebnis << Teile[i].section(QLatin1Char('('), 0, 0).trimmed() + QStringLiteral(" (") +
                        QString(Teile[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')');
    return Ergebnis.join(QStringLiteral(";;"));
}

// Carries the request in Daten over to an existing TOpenDialog and brings the chosen name back.
// The dialog is held by reference, so it must outlive this object.
class TOffnenDialog : public TDateiDialog {
public:
    explicit TOffnenDialog(TOpenDialog& D) : Dialog(D) {}
    int ShowModal() override
    {
        Dialog.Title = Daten.Title;
        Dialog.InitialDir = Daten.InitialDir;
        Dialog.Filter = Daten.Filter;
        Dialog.FileName = Daten.FileName;
        Dialog.DefaultExt = Daten.DefaultExt;
        // On cancel Daten.FileName keeps the name it came with.
        if (!Dialog.Execute())
            return mrCancel;
        Daten.FileName = Dialog.FileName;
        return mrOk;
    }

private:
    TOpenDialog& Dialog;
};

// Answers a save request with a QFileDialog built anew for each call. Daten is written only after
// a name was accepted.
class TSpeichernDialog : public TDateiDialog {
public:
    explicit TSpeichernDialog(QWidget* Owner) : Parent(Owner) {}
    int ShowModal() override
    {
        QFileDialog Dialog(Parent, Daten.Title, NativePath(Daten.InitialDir), QtFilter(Daten.Filter));
        Dialog.setAcceptMode(QFileDialog::AcceptSave);
        Dialog.setFileMode(QFileDialog::AnyFile);
        // The Qt option switches the question off, hence the negation: UeberschreibenFragen = true
        // keeps the overwrite prompt.
        Dialog.setOption(QFileDialog::DontConfirmOverwrite, !Daten.UeberschreibenFragen);
        // Qt appends this suffix to a typed name that has none.
        Dialog.setDefaultSuffix(Daten.DefaultExt);
        if (!Daten.FileName.isEmpty())
            Dialog.selectFile(Daten.FileName);
        // The check for an empty selection protects first(), which must not be called on an empty
        // list.
        if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
            return mrCancel;
        Daten.FileName = Dialog.selectedFiles().first();
        return mrOk;
    }

private:
    QWidget* Parent;
};

// Lets the user pick one entry of Geraete. The result in Gewaehlt is the zero-based row, which
// equals the index in Geraete because the list is filled in that order and not sorted.
class TGeraetWahl : public TGeraetWahlDialog {
public:
    explicit TGeraetWahl(QWidget* Owner) : Parent(Owner) {}
    int ShowModal() override
    {
        TForm Fenster(Parent);
        Fenster.setWindowTitle(QStringLiteral("Quelle wählen"));
        auto* Layout = new QVBoxLayout(&Fenster);
        auto* Liste = new QListWidget(&Fenster);
        Liste->addItems(Geraete);
        // Preselects the first entry so that OK works at once. With an empty list the current row
        // stays -1.
        Liste->setCurrentRow(0);
        auto* Knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &Fenster);
        Knoepfe->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Auswählen"));
        Knoepfe->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
        QObject::connect(Knoepfe, &QDialogButtonBox::accepted, &Fenster, &QDialog::accept);
        QObject::connect(Knoepfe, &QDialogButtonBox::rejected, &Fenster, &QDialog::reject);
        QObject::connect(Liste, &QListWidget::itemDoubleClicked, &Fenster, &QDialog::accept);
        Layout->addWidget(Liste);
        Layout->addWidget(Knoepfe);
        // OK without a selected row counts as cancel, so Gewaehlt is never set to -1.
        if (Fenster.ShowModal() != mrOk || Liste->currentRow() < 0)
            return mrCancel;
        Gewaehlt = Liste->currentRow();
        return mrOk;
    }

private:
    QWidget* Parent;
};

}  // namespace

// Builds both tabs and wires them to the session. User actions follow one pattern: the session's
// method runs inside Handle, then Anwenden brings the new state to the screen. PageControl1 with
// its pages and Sitzung must exist before the call.
void TfrmGzs::BilderBauen()
{
    QWidget* Seite = PageControl1->widget(int(TPlanSeite::tshBilder));
    pnlBilder = new QWidget(Seite);
    pnlBilder->setObjectName(QStringLiteral("pnlBilder"));
    // Shares the page with pnlBilder and covers the same area. BilderAnwenden decides by
    // visibility and stacking which of the two is seen.
    pnlVollbild = new QWidget(Seite);
    pnlVollbild->setObjectName(QStringLiteral("pnlVollbild"));
    imgVollbild = new TJXImage(pnlVollbild);
    imgVollbild->setObjectName(QStringLiteral("imgVollbild"));
    imgVollbild->SetStretch(true);
    imgVollbild->SetAspectRatio(true);
    imgVollbild->setToolTip(QStringLiteral("KLICKEN SIE AUF DAS BILD, UM DEN VOLLBILD-MODUS ZU VERLASSEN"));
    imgVollbild->OnClick = [this](QObject*) {
        Handle([this] { Sitzung->imgVollbildClick(); });
        Anwenden();
    };
    pnlVollbild->hide();
    pnlBilderTop = new QWidget(pnlBilder);
    pnlBilderTop->setObjectName(QStringLiteral("pnlBilderTop"));
    pnlBilderBottom = new QWidget(pnlBilder);
    pnlBilderBottom->setObjectName(QStringLiteral("pnlBilderBottom"));

    // The order fixes which data source belongs to which picture slot: the description and the
    // remark of slot i both read from Quellen[i].
    TDataSource* Quellen[] = {&Sitzung->dsPhoto1, &Sitzung->dsPhoto2, &Sitzung->dsPhoto3, &Sitzung->dsPhoto4};
    using Handler = void (TPlanSitzung::*)(int);
    // The index b also selects the caption in BildKnopfTitel and the hint in BildKnopfHinweise, so
    // the three orders must stay in step.
    const Handler Knopfhandler[5] = {&TPlanSitzung::BtnBild1234TwainClick, &TPlanSitzung::BtnBild1234OpenClick,
                                     &TPlanSitzung::BtnBild1234SaveClick, &TPlanSitzung::BtnBild1234DeleteClick,
                                     &TPlanSitzung::BtnBild1234ZoomClick};
    for (int i = 0; i < 4; ++i) {
        // The arrays count from 0, while the session's methods and the object names count the
        // slots from 1 to 4.
        const int k = i + 1;
        QWidget* Panel = new QWidget(i < 2 ? pnlBilderTop : pnlBilderBottom);
        Panel->setObjectName(QStringLiteral("pnlBild%1").arg(k));
        pnlBild[i] = Panel;
        ImgBild[i] = new TJXImage(Panel);
        ImgBild[i]->setObjectName(QStringLiteral("ImgBild%1").arg(k));
        ImgBild[i]->SetStretch(true);
        ImgBild[i]->SetAspectRatio(true);
        ImgBild[i]->setToolTip(QStringLiteral("Bild %1").arg(k));
        ImgBild[i]->OnDblClick = [this, k](QObject*) {
            Handle([this, k] { Sitzung->ImgBild1234DblClick(k); });
            Anwenden();
        };
        EdtBild[i] = new T_DBEdit(Panel);
        EdtBild[i]->setObjectName(QStringLiteral("EdtBild%1").arg(k));
        EdtBild[i]->setToolTip(QStringLiteral("Beschreibung Bild %1").arg(k));
        EdtBild[i]->SetDataSource(Quellen[i]);
        EdtBild[i]->SetDataField(QStringLiteral("Kategorie"));
        MemBild[i] = new T_DBMemo(Panel);
        MemBild[i]->setObjectName(QStringLiteral("MemBild%1").arg(k));
        MemBild[i]->setToolTip(QStringLiteral("Bemerkung zum Bild %1").arg(k));
        MemBild[i]->SetDataSource(Quellen[i]);
        MemBild[i]->SetDataField(QStringLiteral("Bemerkung"));
        QWidget* Spalte = new QWidget(Panel);
        Spalte->setObjectName(QStringLiteral("BtnBild%1").arg(k));
        for (int b = 0; b < 5; ++b) {
            auto* Knopf = new QPushButton(QString::fromUtf8(BildKnopfTitel[b]), Spalte);
            Knopf->setObjectName(QStringLiteral("BtnBild%1_%2").arg(k).arg(b + 1));
            Knopf->setToolTip(QStringLiteral("Bild %1").arg(k) + QString::fromUtf8(BildKnopfHinweise[b]));
            // Knopfhandler is local to this method, so the lambda copies the chosen member
            // pointer; a reference would dangle by the time of a click.
            connect(Knopf, &QPushButton::clicked, this, [this, k, H = Knopfhandler[b]] {
                Handle([this, k, H] { (Sitzung.get()->*H)(k); });
                Anwenden();
            });
            BtnBild[i][b] = Knopf;
        }
        new TGroessenWaechter(Spalte, [this, k] { BtnBild1234Resize(k); });
        // Lays out one slot. In a panel of 300 x 200 the button column takes 90 pixels, the
        // description 206 x 22 at the top, the remark the last 52 rows from 148, and the picture
        // rows 24 to 145. In a low panel the remark shrinks first to what is left under row 24,
        // and max() keeps sizes from going negative.
        new TGroessenWaechter(Panel, [Panel, Spalte, this, i] {
            const int B = Panel->width(), H = Panel->height();
            Spalte->setGeometry(0, 0, 90, H);
            EdtBild[i]->setGeometry(94, 0, std::max(0, B - 94), 22);
            MemBild[i]->setGeometry(94, std::max(24, H - 52), std::max(0, B - 94), std::min(52, std::max(0, H - 24)));
            ImgBild[i]->setGeometry(94, 24, std::max(0, B - 94), std::max(0, H - 24 - 54));
        });
    }
    // Starts the layout chain: the page sizes pnlBilder, whose watcher sizes the two rows, whose
    // panels then size their contents. imgVollbild has no watcher of its own and is fitted here
    // directly.
    new TGroessenWaechter(Seite, [this, Seite] {
        pnlBilder->setGeometry(Seite->rect());
        pnlVollbild->setGeometry(Seite->rect());
        imgVollbild->setGeometry(pnlVollbild->rect());
    });
    new TGroessenWaechter(pnlBilder, [this] { pnlBilderResize(); });
    new TGroessenWaechter(pnlBilderTop, [this] { pnlBilderTopResize(); });

    // Videos.
    QWidget* VideoSeite = PageControl1->widget(int(TPlanSeite::tshVideos));
    VideoScreen = new QWidget(VideoSeite);
    VideoScreen->setObjectName(QStringLiteral("VideoScreen"));
    VideoScreen->setGeometry(8, 8, Sitzung->Anzeige.VideoBreite, Sitzung->Anzeige.VideoHoehe);
    TextImage = new QLabel(VideoScreen);
    TextImage->setObjectName(QStringLiteral("TextImage"));
    TextImage->setGeometry(VideoScreen->rect());
    // The handler reaches TrackBar1 and the video buttons, which are created below, so no resize
    // event may be processed until they exist.
    new TGroessenWaechter(VideoScreen, [this] {
        TextImage->setGeometry(VideoScreen->rect());
        Sitzung->VideoScreenResize(VideoScreen->width(), VideoScreen->height());
        VideoKnoepfeAnordnen();
    });
    TrackBar1 = new QSlider(Qt::Horizontal, VideoSeite);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    // A starting range until BilderAnwenden sets the session's. It is set before the connect
    // because it moves the value from 0 to 1, which would otherwise reach the session as a change
    // of position.
    TrackBar1->setRange(1, 100);
    connect(TrackBar1, &QSlider::valueChanged, this, [this](int Wert) {
        Handle([this, Wert] { Sitzung->TrackBar1Change(Wert); });
    });
    // The session gets the zero-based index into Videos, whereas the object names run from 1 to
    // 11.
    for (int t = 0; t < 11; ++t) {
        auto* Knopf = new QPushButton(QString::fromUtf8(Videos[t].Knopf), VideoSeite);
        Knopf->setObjectName(QStringLiteral("VidSpeedButton%1").arg(t + 1));
        connect(Knopf, &QPushButton::clicked, this, [this, t] {
            Handle([this, t] { Sitzung->VidSpeedButton1Click(t); });
            Anwenden();
        });
        VidSpeedButton[t] = Knopf;
    }
    MediaPlayer1 = new QWidget(VideoSeite);
    MediaPlayer1->setObjectName(QStringLiteral("MediaPlayer1"));
    auto* Spielerleiste = new QHBoxLayout(MediaPlayer1);
    Spielerleiste->setContentsMargins(0, 0, 0, 0);
    Spielerleiste->setSpacing(2);
    const struct {
        TMPBtnType Knopf;
        const char* Name;
        QStyle::StandardPixmap Bild;
        int Modus;
    } Spielerknoepfe[3] = {{btPlay, "btPlay", QStyle::SP_MediaPlay, mpWiedergabe},
                           {btPause, "btPause", QStyle::SP_MediaPause, mpPause},
                           {btStop, "btStop", QStyle::SP_MediaStop, mpStop}};
    for (const auto& K : Spielerknoepfe) {
        auto* Knopf = new QPushButton(MediaPlayer1);
        Knopf->setObjectName(QString::fromLatin1(K.Name));
        Knopf->setIcon(style()->standardIcon(K.Bild));
        Knopf->setToolTip(SpielerModusName(K.Modus));
        // The buttons stay disabled until BilderAnwenden enables them to suit the player's mode.
        Knopf->setEnabled(false);
        // VideoKnoepfeAnordnen computes the bar's width from these 32 pixels and the spacing of 2;
        // change them together.
        Knopf->setFixedSize(32, 24);
        Spielerleiste->addWidget(Knopf);
        connect(Knopf, &QPushButton::clicked, this, [this, B = K.Knopf] {
            Handle([this, B] { Sitzung->MediaPlayer1Click(B); });
            Anwenden();
        });
        // Indexed by the button type, since BilderAnwenden walks from btPlay to btStop and uses
        // each entry without a null check.
        MediaPlayer1Knopf[K.Knopf] = Knopf;
    }
    VideoKnoepfeAnordnen();
    ZeitUhr = new QTimer(this);
    ZeitUhr->setObjectName(QStringLiteral("ZeitUhr"));
    ZeitUhr->setInterval(Sitzung->ZeitUhrIntervall);
    connect(ZeitUhr, &QTimer::timeout, this, [this] {
        Handle([this] { Sitzung->ZeitUhrTimer(); });
        Anwenden();
    });
    // The player is made on VideoScreen, so the panel must exist first. The session holds the
    // player, and its notifications come back through the form so that the screen is refreshed
    // after them.
    Sitzung->MediaPlayer1 = ErzeugeVideoSpieler(VideoScreen);
    Sitzung->MediaPlayer1->OnNotify = [this] {
        Handle([this] { Sitzung->MediaPlayer1Notify(); });
        Anwenden();
    };
}

// The video buttons in a column right of the video panel, the position bar under it.
void TfrmGzs::VideoKnoepfeAnordnen()
{
    // QRect's right() and bottom() are the last pixels inside. A panel at 8, 8 of 320 x 240 has
    // bottom 247 and right 327, so the position bar starts at y 253, the player bar at y 281 and
    // the button column at x 339.
    const QRect V = VideoScreen->geometry();
    TrackBar1->setGeometry(V.left(), V.bottom() + 6, V.width(), 24);
    // Skipped while there is no player bar yet. Its width is three buttons of 32 plus two gaps of
    // 2, which makes 100.
    if (MediaPlayer1)
        MediaPlayer1->setGeometry(V.left(), V.bottom() + 34, 3 * 32 + 2 * 2, 24);
    for (int t = 0; t < 11; ++t)
        VidSpeedButton[t]->setGeometry(V.right() + 12, V.top() + t * 30, 170, 26);
}

// Splits the page into two rows with a gap of 8 and places the lower pair of slots. The upper pair
// follows in pnlBilderTopResize, set off by the new size of pnlBilderTop.
void TfrmGzs::pnlBilderResize()
{
    const int Oben = BilderObenHoehe(pnlBilder->height());
    pnlBilderTop->setGeometry(0, 0, pnlBilder->width(), Oben);
    pnlBilderBottom->setGeometry(0, Oben + 8, pnlBilder->width(), std::max(0, pnlBilder->height() - Oben - 8));
    const int Links = BilderLinksBreite(pnlBilder->width());
    pnlBild[2]->setGeometry(0, 0, Links, pnlBilderBottom->height());
    pnlBild[3]->setGeometry(Links + 8, 0, std::max(0, pnlBilderBottom->width() - Links - 8),
                            pnlBilderBottom->height());
}

void TfrmGzs::pnlBilderTopResize()
{
    const int Links = BilderLinksBreite(pnlBilderTop->width());
    pnlBild[0]->setGeometry(0, 0, Links, pnlBilderTop->height());
    pnlBild[1]->setGeometry(Links + 8, 0, std::max(0, pnlBilderTop->width() - Links - 8), pnlBilderTop->height());
    // The lower left slot takes the same width as the upper left one, so the columns line up; its
    // height is left as it was.
    pnlBild[2]->resize(Links, pnlBild[2]->height());
}

// Slot counts from 1 to 4. The buttons are stacked without gaps, each starting at the sum of the
// heights before it: after heights of 20 and 20 the third starts at 40. BildKnopfHoehen must
// return at least five values.
void TfrmGzs::BtnBild1234Resize(int Slot)
{
    QWidget* Spalte = BtnBild[Slot - 1][0]->parentWidget();
    const QList<int> Hoehen = BildKnopfHoehen(Spalte->height());
    int Oben = 0;
    for (int b = 0; b < 5; ++b) {
        BtnBild[Slot - 1][b]->setGeometry(0, Oben, Spalte->width(), Hoehen[b]);
        Oben += Hoehen[b];
    }
}

// Registers how each dialog is made under the name the session asks for. The lambdas build a new
// object whenever they run; the open dialog wraps the form's od, which is dereferenced only then.
void TfrmGzs::BilderDialogeRegistrieren()
{
    Sitzung->Dialoge.Registrieren(QStringLiteral("TOpenDialog"),
                                  [this] { return std::make_unique<TOffnenDialog>(*od); });
    Sitzung->Dialoge.Registrieren(QStringLiteral("TSaveDialog"),
                                  [this] { return std::make_unique<TSpeichernDialog>(this); });
    Sitzung->Dialoge.Registrieren(QStringLiteral("TdlgGeraetWahl"),
                                  [this] { return std::make_unique<TGeraetWahl>(this); });
}

// Copies the session's state into the widgets, so BilderBauen must have run. Much of it is written
// only when it differs, which spares reloading pictures, resizing the video panel and restarting
// the timer.
void TfrmGzs::BilderAnwenden()
{
    const TPlanSitzung& S = *Sitzung;
    // Copies of one QImage share their cache key, so an unchanged picture is skipped cheaply. Null
    // images all have key 0, so HasGraphic is compared as well to tell a graphic without an image
    // from an empty picture.
    for (int i = 0; i < 4; ++i)
        if (ImgBild[i]->Picture().Image().cacheKey() != S.ImgBild[i].Image().cacheKey() ||
            ImgBild[i]->Picture().HasGraphic() != S.ImgBild[i].HasGraphic())
            ImgBild[i]->SetPicture(S.ImgBild[i]);
    if (imgVollbild->Picture().Image().cacheKey() != S.imgVollbild.Image().cacheKey() ||
        imgVollbild->Picture().HasGraphic() != S.imgVollbild.HasGraphic())
        imgVollbild->SetPicture(S.imgVollbild);
    pnlVollbild->setVisible(S.VollbildVorne);
    if (S.VollbildVorne)
        pnlVollbild->raise();
    else
        pnlBilder->raise();

    const QRect Video(8, 8, S.Anzeige.VideoBreite, S.Anzeige.VideoHoehe);
    // A real change of size sets off the panel's watcher, which refits the title card, reports the
    // size to the session and moves the controls.
    if (VideoScreen->geometry() != Video)
        VideoScreen->setGeometry(Video);
    // The pixmap gets a cache key of its own when it is converted, so the key of the source image
    // is remembered for the comparison. The first test covers a label that has no pixmap yet.
    if (TextImage->pixmap().cacheKey() == 0 || TextImageSchluessel != S.TextImage.cacheKey()) {
        TextImage->setPixmap(QPixmap::fromImage(S.TextImage));
        TextImageSchluessel = S.TextImage.cacheKey();
    }
    TextImage->setVisible(S.TextImageSichtbar);
    if (S.TextImageSichtbar)
        TextImage->raise();
    {
        // Without the blocker, setting the range or value would call TrackBar1Change as if the
        // user had moved the bar.
        const QSignalBlocker Block(TrackBar1);
        // Keeps the range valid: a minimum of 1 with a maximum of 0 becomes 1 to 1. The range
        // comes before the value because the slider clamps its value to the current range.
        TrackBar1->setRange(S.TrackBar1Min, std::max(S.TrackBar1Min, S.TrackBar1Max));
        TrackBar1->setValue(S.TrackBar1Position);
    }
    // Without a player the three buttons stay disabled.
    for (int b = btPlay; b <= btStop; ++b)
        MediaPlayer1Knopf[b]->setEnabled(S.MediaPlayer1 && SpielerKnopfMoeglich(TMPBtnType(b), S.MediaPlayer1->Enabled,
                                                                                 S.MediaPlayer1->Mode()));
    // Starting a running QTimer begins its interval anew, so frequent refreshes would keep putting
    // off the tick. A changed ZeitUhrIntervall therefore takes effect at the next start.
    if (S.ZeitUhrAktiv && !ZeitUhr->isActive())
        ZeitUhr->start(S.ZeitUhrIntervall);
    else if (!S.ZeitUhrAktiv && ZeitUhr->isActive())
        ZeitUhr->stop();
}
