/*
 * Builds a dialog of four links whose addresses derive from one configured server root. The
 * constructor reads the setting, has OnlineBeratungAdressen turn it into a list and gives one
 * entry to each link by position. An unusable setting yields an empty list, which disables the
 * links and shows the explaining label. The link itself opens the page on mouse down; LinkClick
 * then just closes the dialog with mrOk.
 */
#include "patients/TdlgOnlineBeratung.h"

#include "core/PrGlobal.h"
#include "core/TfrmMain.h"
#include "lib/jximports/controls/JXHyperlink.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/os/TIniFile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

QStringList OnlineBeratungAdressen(const QString& Server)
{
    // Accepts a bare root only. Surrounding blanks and trailing slashes are tolerated and a port
    // such as 8443 is kept, but a path like "/x", a query, a fragment or user data gives the empty
    // list. QUrl lowers the scheme, so "HTTPS" passes too.
    QUrl Basis(Server.trimmed());
    if (!Basis.isValid() || Basis.scheme() != QLatin1String("https") || Basis.host().isEmpty() ||
        !Basis.path(QUrl::FullyEncoded).remove(QLatin1Char('/')).isEmpty() || Basis.hasQuery() || Basis.hasFragment() ||
        !Basis.userInfo().isEmpty())
        return {};
    // User data is ruled out above, so the authority is host and optional port. The slashes of the
    // setting are left behind, and the paths below bring their own.
    const QString Wurzel = Basis.scheme() + QStringLiteral("://") + Basis.authority(QUrl::FullyEncoded);
    return {Wurzel + QStringLiteral("/mctherap1/index.php3"), Wurzel + QStringLiteral("/resc1/txtbox.php3"),
            Wurzel + QStringLiteral("/befclass1/bef.php3?service=befundpermail"),
            Wurzel + QStringLiteral("/zahnx1/bplan.php3?service=planungpermail")};
}

QString OnlineBeratungOhneServer(const QString& IniDatei)
{
    return QStringLiteral("Für die Online-Beratung ist kein Server eingetragen. Bitte tragen Sie in der Datei ") +
           IniDatei + QStringLiteral(" im Abschnitt [Vorgaben] unter \"OnlineBeratungServer\" die Adresse des "
                                     "Beratungsservers ein (zum Beispiel \"https://beratung.beispiel.de\").");
}

namespace {

TJXHyperlink* Link(QWidget* Owner, const char* Name, const QString& Caption, const QString& Adresse)
{
    auto* L = new TJXHyperlink(Owner);
    L->setObjectName(QString::fromLatin1(Name));
    L->SetCaption(Caption);
    L->SetBorderStyle(bsSingle);
    L->SetBorderEdges(ebAll);
    L->SetBorderWidth(1);
    L->SetCaptionAlignHorz(haCenter);
    L->SetCaptionAlignVert(vaCenter);
    L->SetLinkType(ltURL);
    // The page must be opened on mouse down, because the click that follows closes the dialog.
    L->SetExecuteOn(eoMouseDown);
    L->SetWindowState(wsNormal);
    L->setMinimumSize(220, 26);
    L->setCursor(Qt::PointingHandCursor);
    // An empty address marks a link without a server; it stays visible but takes no clicks.
    if (Adresse.isEmpty()) {
        L->setEnabled(false);
    } else {
        L->SetLink(Adresse);
        L->SetHint(Adresse);
    }
    return L;
}

}  // namespace

TdlgOnlineBeratung::TdlgOnlineBeratung(QWidget* Owner) : TForm(Owner)
{
    setObjectName(QStringLiteral("dlgOnlineBeratung"));
    setWindowTitle(QStringLiteral("Online-Beratung"));
    const TIniFile Ini(IniFileName(0));
    const QStringList Adressen =
        OnlineBeratungAdressen(Ini.ReadString(QStringLiteral("Vorgaben"), QStringLiteral("OnlineBeratungServer"), {}));
    // The list holds four entries or none, so this one test makes the indices 0 to 3 valid.
    auto Adresse = [&](int i) { return Adressen.isEmpty() ? QString() : Adressen[i]; };
    lblThema = new QLabel(QStringLiteral("Wählen Sie das gewünschte Thema"), this);
    // Without a server the links are dead; the dialog says where it goes.
    lblKeinServer = new QLabel(OnlineBeratungOhneServer(IniFileName(0)), this);
    lblKeinServer->setObjectName(QStringLiteral("lblKeinServer"));
    lblKeinServer->setWordWrap(true);
    // The text is built in either case; it is shown only when the links are dead.
    lblKeinServer->setVisible(Adressen.isEmpty());
    hlTypischeFaelle = Link(this, "hlTypischeFaelle", QStringLiteral("Typische Fälle"), Adresse(0));
    hlZahnversorgung = Link(this, "hlZahnversorgung", QStringLiteral("Zahnversorgung"), Adresse(1));
    hlBefundMail = Link(this, "hlBefundMail", QStringLiteral("Befund per E-Mail"), Adresse(2));
    hlPlanungMail = Link(this, "hlPlanungMail", QStringLiteral("Planung per E-Mail"), Adresse(3));
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnHilfe = new QPushButton(QStringLiteral("&Hilfe"), this);
    auto* Spalte = new QVBoxLayout(this);
    Spalte->addWidget(lblThema);
    Spalte->addWidget(lblKeinServer);
    for (TJXHyperlink* L : {hlTypischeFaelle, hlZahnversorgung, hlBefundMail, hlPlanungMail}) {
        Spalte->addWidget(L);
        L->OnClick = [this](QObject*) { LinkClick(); };
        L->OnDblClick = [this](QObject*) { LinkClick(); };
    }
    auto* Knoepfe = new QHBoxLayout;
    Knoepfe->addStretch();
    Knoepfe->addWidget(btnAbbrechen);
    Knoepfe->addWidget(btnHilfe);
    Spalte->addLayout(Knoepfe);
    connect(btnAbbrechen, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(btnHilfe, &QPushButton::clicked, this, [this] { ApplicationHelpRequest(HelpContext); });
}

void TdlgOnlineBeratung::LinkClick()
{
    SetModalResult(mrOk);
}
