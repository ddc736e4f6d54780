// Every control of every window, not only the first: in each window the
// walk over every window opens, each data-aware control and grid (a stored
// row and a new row made by Down or Insert) gets a value typed as a user
// types it, every closed list is moved by the wheel and by the arrow keys,
// and each command and way out of the window is given. Around each step
// every table of the data folder is read (rows and blob hashes):
//
// - a step that asks nothing loses nothing typed: the value is stored, or
//   still in the record or the control;
// - after "Ja" or a storing command what a control shows is stored;
// - after "Nein" every table is as before;
// - no table but the window's own and their detail tables changes;
// - a refused value is said once and stays in the control;
// - a value chosen by the wheel or the keys runs the open list's steps.
//
// Each finding not in steuer-ausnahmen.txt fails; the windows, controls and
// commands covered are printed, and so is each listed exception with its
// reason. Each edition runs as a test of its own.
#include "tests/screens/FensterGang.h"
#include "tests/screens/Knoepfe.h"
#include "tests/screens/Tabellenstand.h"

#include "core/ExecutableName.h"
#include "core/PrintReport.h"
#include "core/TDBWertListe.h"
#include "lib/jximports/controls/CommandGate.h"
#include "lib/jximports/controls/DataAware.h"
#include "lib/jximports/controls/JXButtonEdit.h"
#include "lib/jximports/controls/JXCheckBox.h"
#include "lib/jximports/controls/JXCombos.h"
#include "lib/jximports/controls/JXFloatEdit.h"
#include "lib/jximports/controls/TForm.h"
#include "lib/kalvorutil/data/Dbdateed.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "lib/kalvorutil/data/_DBNavigator.h"
#include "lib/kalvorutil/data/_DBRadio.h"
#include "patients/PatientControls.h"
#include "plan/TfrmGzs.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TField.h"
#include "platform/engine/TTable.h"
#include "tests/support/MsgScript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <optional>
#include <set>

namespace {

// ---- The exceptions: a finding, and on the lines below it, indented, why
// it is left as it is. An entry covers the findings it names and those
// below it ("Fenster" covers every finding of the window).
struct TAusnahme {
    QString Befund;
    QString Grund;
};

std::vector<TAusnahme> Ausnahmen()
{
    std::vector<TAusnahme> Liste;
    QFile Datei(QStringLiteral(QUORBEL_SOURCE_DIR "/tests/screens/steuer-ausnahmen.txt"));
    if (!Datei.open(QIODevice::ReadOnly))
        return Liste;
    for (const QString& Zeile : QString::fromUtf8(Datei.readAll()).split(QLatin1Char('\n'))) {
        if (Zeile.trimmed().isEmpty() || Zeile.startsWith(QLatin1Char('#')))
            continue;
        if (Zeile.front().isSpace() && !Liste.empty())
            Liste.back().Grund += (Liste.back().Grund.isEmpty() ? QString() : QStringLiteral(" ")) + Zeile.trimmed();
        else
            Liste.push_back({Zeile.trimmed(), {}});
    }
    return Liste;
}

const TAusnahme* AusnahmeFuer(const std::vector<TAusnahme>& Liste, const QString& Befund)
{
    for (const TAusnahme& A : Liste)
        if (Befund == A.Befund || Befund.startsWith(A.Befund + QStringLiteral(" › ")))
            return &A;
    return nullptr;
}

// ---- Controls

// A table by its name alone: no folder, no extension, upper case.
QString TabellenSchluessel(QString Name)
{
    Name = Name.section(QLatin1Char('/'), -1);
    if (const int Punkt = Name.lastIndexOf(QLatin1Char('.')); Punkt > 0)
        Name.truncate(Punkt);
    return Name.toUpper();
}

QString SteuerName(const QWidget& W)
{
    return W.objectName().isEmpty() ? QString::fromLatin1(W.metaObject()->className()) : W.objectName();
}

// The field a control shows; nullptr for a grid or a control without one.
TField* FeldVon(QWidget& W)
{
    if (auto* E = dynamic_cast<T_DBEdit*>(&W))
        return E->Field();
    if (auto* C = dynamic_cast<T_DBComboBox*>(&W))
        return C->Field();
    if (auto* M = dynamic_cast<T_DBMemo*>(&W))
        return M->Field();
    if (auto* D = dynamic_cast<TDBDateEdit*>(&W))
        return D->Field();
    if (auto* F = dynamic_cast<TJXDBFloatEdit*>(&W))
        return F->Field();
    if (auto* B = dynamic_cast<TJXDBButtonEdit*>(&W))
        return B->Field();
    if (auto* J = dynamic_cast<TJXCustomDBComboBox*>(&W))
        return J->Field();
    if (auto* L = dynamic_cast<TDBWertListe*>(&W))
        return L->Field();
    if (auto* V = dynamic_cast<TDBWertCombo*>(&W))
        return V->Field();
    return nullptr;
}

// What the control shows: the text of an edit, a list or a memo.
QString Gezeigt(QWidget* W)
{
    if (!W)
        return QString();
    if (auto* Z = qobject_cast<QLineEdit*>(W))
        return Z->text();
    if (auto* L = qobject_cast<QComboBox*>(W))
        return L->currentText();
    if (auto* M = qobject_cast<QPlainTextEdit*>(W))
        return M->toPlainText();
    return QString();
}

bool NurLesend(const QWidget& W)
{
    const QVariant NurLesen = W.property("ReadOnly");
    if (NurLesen.isValid() && NurLesen.toBool())
        return true;
    if (auto* G = dynamic_cast<const TDBGrid*>(&W))
        return G->ReadOnly();
    return false;
}

bool IstZahl(TFieldType Typ)
{
    return Typ == ftSmallint || Typ == ftInteger || Typ == ftAutoInc || Typ == ftFloat || Typ == ftCurrency;
}

bool IstDatum(TFieldType Typ)
{
    return Typ == ftDate || Typ == ftDateTime || Typ == ftTime;
}

// A value of the field's kind that a user would type.
QString GueltigerWert(const TField* F)
{
    if (!F)
        return QStringLiteral("47");
    if (IstZahl(F->DataType()))
        return QStringLiteral("47");
    if (IstDatum(F->DataType()))
        return F->DataType() == ftTime ? QStringLiteral("10:30") : QStringLiteral("15.03.2024");
    return QStringLiteral("Prüf47");
}

// A text that names nothing, for a number or key field and for a list.
QString LeererWert(const TField* F, const QWidget& W)
{
    if (auto* L = qobject_cast<const QComboBox*>(&W))
        return L->isEditable() ? QStringLiteral("Zqx") : QString();
    if (dynamic_cast<const TJXCustomComboBox*>(&W))
        return QStringLiteral("Zqx");
    if (F && IstZahl(F->DataType()))
        return QStringLiteral("98765");
    if (dynamic_cast<const T_DBEditButton*>(&W) || dynamic_cast<const TJXDBButtonEdit*>(&W))
        return QStringLiteral("98765");
    return QString();
}

// Whether a stored value is the text a control showed: the same text, or
// the same number or day written another way.
bool Gleich(QString Gespeichert, QString Gezeigt)
{
    Gespeichert = Gespeichert.trimmed();
    Gezeigt = Gezeigt.trimmed();
    if (Gespeichert == Gezeigt)
        return true;
    static const QRegularExpression Betrag(QStringLiteral("[^0-9,.-]"));
    QString A = QString(Gespeichert).remove(Betrag), B = QString(Gezeigt).remove(Betrag);
    if (A.isEmpty() || B.isEmpty())
        return false;
    A.replace(QLatin1Char(','), QLatin1Char('.'));
    B.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    bool OkA = false, OkB = false;
    const double X = A.toDouble(&OkA), Y = B.toDouble(&OkB);
    if (OkA && OkB && std::abs(X - Y) < 0.005)
        return true;
    // A day stored as ISO text, shown as dd.mm.yyyy.
    static const QRegularExpression Tag(QStringLiteral("^(\\d\\d)\\.(\\d\\d)\\.(\\d{4})$"));
    const auto M = Tag.match(Gezeigt);
    return M.hasMatch() && Gespeichert.startsWith(M.captured(3) + QLatin1Char('-') + M.captured(2) +
                                                  QLatin1Char('-') + M.captured(1));
}

// Whether one of the rows holds Wert in one of its fields.
bool InZeilen(const QStringList& Zeilen, const QString& Wert)
{
    for (const QString& Z : Zeilen)
        for (const QString& Feld : Z.split(QLatin1Char('\t')))
            if (Gleich(Feld, Wert))
                return true;
    return false;
}

// Keys into the focused widget, as the user types them.
void Tasten(const QString& Text)
{
    for (const QChar C : Text)
        if (QWidget* Fokus = QApplication::focusWidget())
            QTest::sendKeyEvent(QTest::Click, Fokus, Qt::Key_unknown, QString(C), Qt::NoModifier);
}

void Rad(QWidget& W, int Schritte)
{
    const QPoint Mitte = W.rect().center();
    QWheelEvent Ereignis(Mitte, W.mapToGlobal(Mitte), QPoint(), QPoint(0, -120 * Schritte), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&W, &Ereignis);
    QCoreApplication::processEvents();
}

// A list's close-up step, where it has one: it runs after a choice from the
// open list, and must run after a choice by the wheel or the keys too.
std::function<void()>* SchlussSchritt(QWidget& W)
{
    if (auto* V = dynamic_cast<TDBWertCombo*>(&W); V && V->OnCloseUp)
        return &V->OnCloseUp;
    return nullptr;
}

// ---- The pass

// How a window is left in a round, and the answer given to its question.
enum TWeg { Schliessfeld, Esc, Abbrechen };
struct TRunde {
    TWeg Weg;
    const char* Antwort;
    const char* Name;
};
// The commands run in the first round only; each round types into every
// control and leaves the window its own way.
const TRunde Runden[] = {
    {Schliessfeld, "No", "Schließfeld, Nein"},
    {Esc, "Yes", "Esc, Ja"},
    {Schliessfeld, "Cancel", "Schließfeld, Abbrechen"},
    {Abbrechen, "Yes", "Abbrechen, Ja"},
    {Esc, "No", "Esc, Nein"},
    {Abbrechen, "No", "Abbrechen, Nein"},
};

// "Abbrechen" is the answer that keeps the window open with what was typed.
// A question offering "Ja", "Nein" and "Abbruch" has no "Abbrechen": there
// "Abbruch" is that answer (answered "Cancel" it would get the box's Esc
// value, "Nein", and drop the work). Each of the next questions, up to
// Fragen, gets the one its buttons offer.
class TBleibenAntwort : public MsgResponder {
public:
    explicit TBleibenAntwort(int Fragen) : Offen(Fragen) { SetMsgResponder(this); }
    ~TBleibenAntwort() override { SetMsgResponder(&TestResponder()); }
    MsgAnswer Answer(const MsgRequest& Request) override
    {
        if (Offen > 0 && Request.Kind != MsgRequest::TKind::Beep && !Request.NeedsNoAnswer()) {
            --Offen;
            const QList<int> Knoepfe = Request.ButtonValues();
            TestResponder().Add(!Knoepfe.contains(msgAbbrechen) && Knoepfe.contains(msgAbbruch) ? QStringLiteral("Abort")
                                                                                               : QStringLiteral("Cancel"));
        }
        return TestResponder().Answer(Request);
    }

private:
    int Offen;
};

// One value typed: where, what the control showed, and into which table.
struct TGetippt {
    QPointer<QWidget> Steuer;
    QString Name;
    QString Wert;
    QString Tabelle;
};

class JedesSteuerTest : public FensterGang {
protected:
    void FensterPruefen(QWidget& Fenster, const QString& Name, bool = true, QWidget* = nullptr) override
    {
        // The plan screen and the host are passed over by their own tests.
        if (&Fenster == Plan || &Fenster == static_cast<QWidget*>(H))
            return;
        if (!Fenster.isVisible() && Plan)
            Aktivieren(*Plan);
        Fenster.show();
        Aktivieren(Fenster);
        try {
            Besuchen(Fenster, Name);
        } catch (const std::exception& E) {
            Befund(Name + QStringLiteral(" › Fehler"), QString::fromUtf8(E.what()));
        }
        Aufgeben(Fenster);
    }

    void Lauf();
    void Besuchen(QWidget& Fenster, const QString& Name);

    // The data-aware controls of the window.
    QList<QPointer<QWidget>> Steuerelemente(QWidget& Fenster);
    // The data sets the window's controls edit.
    QList<TDataSet*> Saetze(QWidget& Fenster);
    // The tables the window may change: its data sets' tables and their details.
    QSet<QString> EigeneTabellen(QWidget& Fenster);
    void Aufgeben(QWidget& Fenster)
    {
        for (TDataSet* D : Saetze(Fenster))
            if (D->Active() && (D->State() == dsEdit || D->State() == dsInsert))
                D->Cancel();
    }

    // Types a value into W as a user does; the value the control then
    // shows, empty when it took none.
    QString Eintippen(QWidget& Fenster, QWidget& W, const QString& Wert, bool NeueZeile = false);

    // The commands of the window a user gives beside a typed value.
    struct TBefehl {
        QString Name;
        std::function<bool()> Erreichbar;
        std::function<void()> Geben;
    };
    QList<TBefehl> Befehle(QWidget& Fenster);

    // Checks one step: what it stored, asked or lost.
    void Schritt(QWidget& Fenster, const QString& Stelle, const TTabellenstand& Vorher,
                 const QList<TGetippt>& Getippt, const QStringList& Gefragt, bool Verweigert);
    void Befund(const QString& Stelle, const QString& Was)
    {
        const QString Text = Stelle + QStringLiteral(" › ") + Was;
        if (!Befunde.contains(Text))
            Befunde << Text;
    }

    TTabellenstand Stand() { return TTabellenstand::Lesen(DataDir()); }

    int Runde = 0;
    QStringList Befunde;
    QSet<QString> Fenster_;
    QSet<QString> Steuer_;
    QSet<QString> Befehle_;
    QSet<QString> Listen_;
    int Schritte = 0;
};

QList<QPointer<QWidget>> JedesSteuerTest::Steuerelemente(QWidget& Fenster)
{
    QList<QPointer<QWidget>> Liste;
    for (TDataAwareTag* Marke : Waechter::Marken(Fenster))
        Liste << static_cast<QWidget*>(Marke->parent());
    return Liste;
}

QList<TDataSet*> JedesSteuerTest::Saetze(QWidget& Fenster)
{
    QList<TDataSet*> Liste;
    for (TDataAwareTag* Marke : Waechter::Marken(Fenster))
        if (TDataSet* D = Marke->EditedDataSet(); D && !Liste.contains(D))
            Liste << D;
    return Liste;
}

QSet<QString> JedesSteuerTest::EigeneTabellen(QWidget& Fenster)
{
    QSet<QString> Eigene;
    const QList<TDataSet*> Eigen = Saetze(Fenster);
    const auto Name = [](const TTable& T) { return TabellenSchluessel(T.TableName()); };
    for (TDataSet* D : Eigen)
        if (auto* T = dynamic_cast<TTable*>(D))
            Eigene << Name(*T);
    // Details of the window's tables, wherever they are opened.
    for (QObject* O : Fenster.findChildren<QObject*>())
        if (auto* T = dynamic_cast<TTable*>(O); T && T->MasterSource() && Eigen.contains(T->MasterSource()->DataSet()))
            Eigene << Name(*T);
    return Eigene;
}

QString JedesSteuerTest::Eintippen(QWidget& Fenster, QWidget& W, const QString& Wert, bool NeueZeile)
{
    if (!Waechter::Zeigen(W, Fenster))
        return QString();
    Aktivieren(Fenster);
    W.setFocus();
    QCoreApplication::processEvents();
    if (auto* Gitter = dynamic_cast<TDBGrid*>(&W)) {
        TDBGridModel& M = Gitter->Model();
        if (NeueZeile) {
            if (!Gitter->AllowInsert)
                return QString();
            if (M.rowCount() > 0) {
                Gitter->setCurrentIndex(M.index(M.rowCount() - 1, std::max(0, Gitter->currentIndex().column())));
                QTest::keyClick(Gitter, Qt::Key_Down);
            } else {
                QTest::keyClick(Gitter, Qt::Key_Insert);
            }
        }
        if (M.rowCount() == 0)
            return QString();
        const int Reihe = NeueZeile ? std::max(0, Gitter->currentIndex().row()) : 0;
        for (int Spalte = 0; Spalte < M.columnCount(); ++Spalte) {
            if (!(M.flags(M.index(Reihe, Spalte)) & Qt::ItemIsEditable))
                continue;
            const TField* F = M.ColumnField(Spalte);
            if (F && (F->DataType() == ftBoolean || F->DataType() == ftBlob || F->DataType() == ftGraphic))
                continue;
            Gitter->setCurrentIndex(M.index(Reihe, Spalte));
            const QString Eigener = Wert.isEmpty() ? GueltigerWert(F) : Wert;
            Tasten(Eigener);
            QCoreApplication::processEvents();
            // The cell editor shows what the cell took.
            if (auto* Zelle = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
                return Zelle->text();
            // A row the grid does not let the user type into (no editor
            // opened, the row untouched) took nothing.
            const TDataSet* D = Gitter->DataSource() ? Gitter->DataSource()->DataSet() : nullptr;
            const bool Bearbeitet = D && D->Active() && (D->State() == dsEdit || D->State() == dsInsert) && D->Modified();
            if (QApplication::focusWidget() == Gitter && !Bearbeitet)
                return QString();
            return Eigener;
        }
        return QString();
    }
    const TField* F = FeldVon(W);
    if (auto* Zeile = qobject_cast<QLineEdit*>(&W)) {
        QTest::keyClick(Zeile, Qt::Key_End);
        QTest::keyClick(Zeile, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClick(Zeile, Qt::Key_Delete);
        Tasten(Wert.isEmpty() ? GueltigerWert(F) : Wert);
        QCoreApplication::processEvents();
        return Zeile->isModified() || TypedTextPending() ? Zeile->text() : QString();
    }
    if (auto* Liste = qobject_cast<QComboBox*>(&W)) {
        if (Liste->isEditable() && !Wert.isEmpty()) {
            Liste->lineEdit()->selectAll();
            Tasten(Wert);
            return Liste->currentText();
        }
        const int Vorher = Liste->currentIndex();
        QTest::keyClick(Liste, Qt::Key_Down);
        if (Liste->currentIndex() == Vorher)
            QTest::keyClick(Liste, Qt::Key_Up);
        return Liste->currentIndex() != Vorher ? Liste->currentText() : QString();
    }
    if (auto* Memo = qobject_cast<QPlainTextEdit*>(&W)) {
        QTest::keyClick(Memo, Qt::Key_End, Qt::ControlModifier);
        Tasten(QStringLiteral(" Prüf47"));
        return Memo->document()->isModified() ? Memo->toPlainText() : QString();
    }
    // Check boxes and radio groups: a choice, with nothing to show as text.
    Waechter::Aendern(W);
    return QString();
}

QList<JedesSteuerTest::TBefehl> JedesSteuerTest::Befehle(QWidget& Fenster)
{
    const auto Bereit = [](const QPointer<QWidget>& W) { return W && W->isVisible() && W->isEnabled(); };
    QList<TBefehl> Liste;
    for (T_DBNavigator* Navigator : Fenster.findChildren<T_DBNavigator*>()) {
        if (Navigator->window() != &Fenster)
            continue;
        const QString Leiste = QStringLiteral("Navigator ") + SteuerName(*Navigator);
        for (const auto& [Art, Was] : {std::pair{nbFirst, "erster"}, std::pair{nbPrior, "voriger"},
                                       std::pair{nbNext, "nächster"}, std::pair{nbLast, "letzter"},
                                       std::pair{nbInsert, "einfügen"}, std::pair{nbPost, "speichern"},
                                       std::pair{nbRefresh, "auffrischen"}}) {
            QPointer<QWidget> Knopf = Navigator->Buttons(Art);
            Liste << TBefehl{Leiste + QStringLiteral(" › ") + QString::fromUtf8(Was), [=] { return Bereit(Knopf); },
                             [=] { QTest::mouseClick(Knopf, Qt::LeftButton); }};
        }
    }
    for (QTabBar* Reiter : Fenster.findChildren<QTabBar*>()) {
        if (Reiter->window() != &Fenster)
            continue;
        QPointer<QTabBar> Leiste = Reiter;
        for (int i = 0; i < Reiter->count(); ++i)
            Liste << TBefehl{QStringLiteral("Seite ") + Reiter->tabText(i).remove(QLatin1Char('&')),
                             [=] {
                                 return Leiste && Leiste->isVisible() && Leiste->currentIndex() != i &&
                                        Leiste->isTabEnabled(i) && Leiste->isTabVisible(i);
                             },
                             [=] { QTest::mouseClick(Leiste, Qt::LeftButton, Qt::NoModifier, Leiste->tabRect(i).center()); }};
    }
    const QList<QPointer<QWidget>> Gebunden = Steuerelemente(Fenster);
    for (QComboBox* L : Fenster.findChildren<QComboBox*>()) {
        if (L->window() != &Fenster || Gebunden.contains(L) || Kommandos::InAnsicht(*L))
            continue;
        QPointer<QComboBox> Wahl = L;
        Liste << TBefehl{QStringLiteral("Liste ") + Kommandos::ListenName(*L), [=] { return Bereit(Wahl.data()); },
                         [=] { Rad(*Wahl, 1); }};
    }
    for (const QPointer<QWidget>& Knopf : Kommandos::Knoepfe(Fenster))
        Liste << TBefehl{QStringLiteral("Knopf \"") + Kommandos::Text(*Knopf) + QLatin1Char('"'),
                         [=] { return Bereit(Knopf); }, [=] { QTest::mouseClick(Knopf, Qt::LeftButton); }};
    const auto Taste = [&Fenster](Qt::Key Key, Qt::KeyboardModifiers Mod) {
        return [&Fenster, Key, Mod] {
            QWidget* Fokus = QApplication::focusWidget();
            QTest::keyClick(Fokus && Fokus->window() == &Fenster ? Fokus : &Fenster, Key, Mod);
        };
    };
    Liste << TBefehl{QStringLiteral("Strg+Bild auf"), [] { return true; }, Taste(Qt::Key_PageUp, Qt::ControlModifier)};
    Liste << TBefehl{QStringLiteral("Strg+Bild ab"), [] { return true; }, Taste(Qt::Key_PageDown, Qt::ControlModifier)};
    // F4 last: it may store and close.
    Liste << TBefehl{QStringLiteral("F4"), [] { return true; }, Taste(Qt::Key_F4, Qt::NoModifier)};
    return Liste;
}

void JedesSteuerTest::Schritt(QWidget& Fenster, const QString& Stelle, const TTabellenstand& Vorher,
                              const QList<TGetippt>& Getippt, const QStringList& Gefragt, bool Verweigert)
{
    ++Schritte;
    const TTabellenstand Nachher = Stand();
    const std::vector<TTabellenAenderung> Diff = Unterschiede(Vorher, Nachher);
    const QSet<QString> Eigene = EigeneTabellen(Fenster);
    for (const TTabellenAenderung& A : Diff) {
        if (!Eigene.contains(TabellenSchluessel(A.Tabelle)))
            Befund(Stelle, QStringLiteral("ändert ") + A.Tabelle + QStringLiteral(", die das Fenster nicht zeigt"));
    }
    if (Verweigert || !Gefragt.isEmpty())
        return;
    // Nothing asked: each value is stored, or still where it was typed.
    for (const TGetippt& G : Getippt) {
        if (G.Wert.isEmpty())
            continue;
        bool Gespeichert = false;
        for (const TTabellenAenderung& A : Diff)
            Gespeichert = Gespeichert || InZeilen(A.Neu, G.Wert);
        const bool ImSteuer = G.Steuer && G.Steuer->isVisible() && Gleich(Gezeigt(G.Steuer), G.Wert);
        bool ImDatensatz = false;
        if (G.Steuer)
            if (TField* F = FeldVon(*G.Steuer); F && F->DataSet().Active() &&
                                                 (F->DataSet().State() == dsEdit || F->DataSet().State() == dsInsert))
                ImDatensatz = Gleich(F->AsString(), G.Wert) || Gleich(F->Text(), G.Wert);
        if (auto* Gitter = dynamic_cast<TDBGrid*>(G.Steuer.data()); Gitter && Gitter->DataSource() &&
                                                                    Gitter->DataSource()->DataSet()) {
            TDataSet* D = Gitter->DataSource()->DataSet();
            ImDatensatz = D->Active() && (D->State() == dsEdit || D->State() == dsInsert) && D->Modified();
            // A grid's stored row shows the value in one of its cells.
            if (!ImDatensatz && D->Active() && !D->Eof())
                for (int i = 0; i < D->FieldCount(); ++i)
                    ImDatensatz = ImDatensatz || Gleich(D->Fields(i).AsString(), G.Wert);
            if (!ImDatensatz && !Gespeichert && Gitter->isVisible())
                if (auto* Zelle = qobject_cast<QLineEdit*>(QApplication::focusWidget()); Zelle && Gitter->isAncestorOf(Zelle))
                    ImDatensatz = Gleich(Zelle->text(), G.Wert);
        }
        if (!Gespeichert && !ImSteuer && !ImDatensatz)
            Befund(Stelle, QStringLiteral("verliert, was ") + G.Name + QStringLiteral(" zeigte, ohne ein Wort"));
    }
}

void JedesSteuerTest::Besuchen(QWidget& Fenster, const QString& Name)
{
    if (!dynamic_cast<TForm*>(&Fenster))
        return;
    const QList<QPointer<QWidget>> Alle = Steuerelemente(Fenster);
    if (Alle.isEmpty())
        return;
    const TRunde& R = Runden[Runde];
    Fenster_ << Name;
    QPointer<QWidget> Wache = &Fenster;
    const auto Offen = [&] { return Wache && Fenster.isVisible(); };
    // The window as the walk opened it.
    const auto Neu = [&] {
        Aufgeben(Fenster);
        TestResponder().Reset();
    };

    if (Runde == 0) {
        // Every control on its own: a valid value, for key, number and list
        // fields one that names nothing, and a grid's new row; then a
        // command beside it, in turn, so every command is given.
        const QList<TBefehl> Liste = Befehle(Fenster);
        int Naechster = 0;
        QStringList Unerreicht;
        for (const TBefehl& B : Liste)
            Unerreicht << B.Name;
        for (const QPointer<QWidget>& W : Alle) {
            if (!Offen())
                break;
            if (!W || NurLesend(*W))
                continue;
            const bool Gitter = dynamic_cast<TDBGrid*>(W.data()) != nullptr;
            struct TArt {
                const char* Name;
                QString Wert;
                bool NeueZeile;
            };
            std::vector<TArt> Arten{{"gültig", QString(), false}};
            if (const QString Leer = LeererWert(FeldVon(*W), *W); !Leer.isEmpty())
                Arten.push_back({"benennt nichts", Leer, false});
            if (Gitter)
                Arten.push_back({"neue Zeile", QString(), true});
            for (const TArt& Art : Arten) {
                if (!Offen() || !W)
                    break;
                const QString SName = SteuerName(*W) + (Gitter && Art.NeueZeile ? QStringLiteral(" (neue Zeile)") : QString());
                const TTabellenstand Vorher = Stand();
                TestResponder().Reset();
                QString Wert;
                try {
                    Wert = Eintippen(Fenster, *W, Art.Wert, Art.NeueZeile);
                } catch (const std::exception& E) {
                    Befund(Name + QStringLiteral(" › ") + SName, QStringLiteral("Fehler beim Tippen: ") + QString::fromUtf8(E.what()));
                }
                if (!Offen())
                    break;
                const QStringList BeimTippen = MsgTexts();
                Steuer_ << Name + QStringLiteral(" › ") + SName;
                const QList<TGetippt> Getippt{{W, SName, Wert, QString()}};
                Schritt(Fenster, Name + QStringLiteral(" › ") + SName + QStringLiteral(" › Tippen"), Vorher,
                        Getippt, BeimTippen, false);
                if (Wert.isEmpty() && !TypedTextPending()) {
                    Neu();
                    continue;
                }
                // The next command within reach beside the control.
                const TBefehl* Befehl = nullptr;
                for (int i = 0; i < Liste.size() && !Befehl; ++i) {
                    const TBefehl& Kandidat = Liste[(Naechster + i) % Liste.size()];
                    if (Kandidat.Erreichbar()) {
                        Befehl = &Kandidat;
                        Naechster = (Naechster + i + 1) % Liste.size();
                    }
                }
                if (!Befehl) {
                    Neu();
                    continue;
                }
                Unerreicht.removeAll(Befehl->Name);
                const QString Stelle = Name + QStringLiteral(" › ") + SName + QStringLiteral(" › ") +
                                       QString::fromUtf8(Art.Name) + QStringLiteral(" › ") + Befehl->Name;
                if (qEnvironmentVariableIsSet("QUORBEL_FENSTER_LAUT"))
                    std::cout << Stelle.toStdString() << std::endl;
                const TTabellenstand VorBefehl = Stand();
                TestResponder().Reset();
                QPointer<QWidget> Fokus = QApplication::focusWidget();
                QStringList Geoeffnet;
                try {
                    Kommandos::TUeberFenster Darueber(Fenster);
                    Befehl->Geben();
                    QCoreApplication::processEvents();
                    Geoeffnet = Darueber.Gezeigt;
                } catch (const std::exception& E) {
                    Befund(Stelle, QStringLiteral("Fehler: ") + QString::fromUtf8(E.what()));
                }
                Befehle_ << Name + QStringLiteral(" › ") + Befehl->Name;
                const QStringList Gefragt = MsgTexts() + Geoeffnet;
                // A refusal keeps the focus and the text in the control and
                // says why once.
                bool Verweigert = false;
                if (Offen() && W && !Gefragt.isEmpty() && Fokus && QApplication::focusWidget() == Fokus.data() &&
                    TypedTextPending()) {
                    Verweigert = true;
                    if (MsgTexts().size() > 1)
                        Befund(Stelle, QStringLiteral("sagt es %1-mal").arg(MsgTexts().size()));
                    if (!Wert.isEmpty() && !Gleich(Gezeigt(Fokus), Wert) && !Gezeigt(Fokus).contains(Wert))
                        Befund(Stelle, QStringLiteral("lehnt ab, behält aber nicht, was getippt war"));
                }
                Schritt(Fenster, Stelle, VorBefehl, Getippt, Gefragt, Verweigert);
                if (Offen())
                    Neu();
            }
        }
        // Commands still not given: once more beside the first control that
        // takes a value and leaves them within reach.
        for (const TBefehl& B : Liste) {
            if (!Unerreicht.contains(B.Name) || !Offen())
                continue;
            for (const QPointer<QWidget>& W : Alle) {
                if (!W || NurLesend(*W) || !Offen())
                    continue;
                const TTabellenstand Vorher = Stand();
                TestResponder().Reset();
                QString Wert;
                try {
                    Wert = Eintippen(Fenster, *W, QString());
                } catch (const std::exception&) {
                }
                if (!Offen() || (!TypedTextPending() && Wert.isEmpty()) || !B.Erreichbar()) {
                    if (Offen())
                        Neu();
                    continue;
                }
                const QString Stelle = Name + QStringLiteral(" › ") + SteuerName(*W) + QStringLiteral(" › gültig › ") + B.Name;
                const TTabellenstand VorBefehl = Stand();
                TestResponder().Reset();
                QStringList Geoeffnet;
                QPointer<QWidget> Fokus = QApplication::focusWidget();
                try {
                    Kommandos::TUeberFenster Darueber(Fenster);
                    B.Geben();
                    QCoreApplication::processEvents();
                    Geoeffnet = Darueber.Gezeigt;
                } catch (const std::exception& E) {
                    Befund(Stelle, QStringLiteral("Fehler: ") + QString::fromUtf8(E.what()));
                }
                Befehle_ << Name + QStringLiteral(" › ") + B.Name;
                Unerreicht.removeAll(B.Name);
                const QStringList Gefragt = MsgTexts() + Geoeffnet;
                const bool Verweigert = Offen() && !Gefragt.isEmpty() && Fokus && QApplication::focusWidget() == Fokus.data() &&
                                        TypedTextPending();
                Schritt(Fenster, Stelle, VorBefehl, {{W, SteuerName(*W), Wert, QString()}}, Gefragt, Verweigert);
                if (Offen())
                    Neu();
                break;
            }
        }
        // Every closed list by the wheel and by the arrow keys: the record
        // holds what the list shows, and the list's own steps ran.
        for (const QPointer<QWidget>& W : Alle) {
            if (!Offen() || !W || NurLesend(*W))
                continue;
            auto* Liste = qobject_cast<QComboBox*>(W.data());
            if (!Liste || Liste->count() < 2 || !Waechter::Zeigen(*W, Fenster))
                continue;
            for (const bool MitRad : {true, false}) {
                if (!Offen() || !W)
                    break;
                const QString Stelle = Name + QStringLiteral(" › ") + SteuerName(*W) +
                                       (MitRad ? QStringLiteral(" › Rad") : QStringLiteral(" › Pfeiltaste"));
                Listen_ << Stelle;
                Aktivieren(Fenster);
                W->setFocus();
                const TTabellenstand Vorher = Stand();
                TestResponder().Reset();
                int Schluss = 0;
                std::function<void()>* Schritt_ = SchlussSchritt(*W);
                std::function<void()> Alt;
                if (Schritt_) {
                    Alt = *Schritt_;
                    *Schritt_ = [&Schluss, Alt] {
                        ++Schluss;
                        Alt();
                    };
                }
                const int Vorige = Liste->currentIndex();
                try {
                    if (MitRad) {
                        Rad(*Liste, Vorige + 1 < Liste->count() ? 1 : -1);
                    } else {
                        QTest::keyClick(Liste, Vorige + 1 < Liste->count() ? Qt::Key_Down : Qt::Key_Up);
                    }
                    QCoreApplication::processEvents();
                } catch (const std::exception& E) {
                    Befund(Stelle, QStringLiteral("Fehler: ") + QString::fromUtf8(E.what()));
                }
                if (W && Schritt_ && SchlussSchritt(*W) == Schritt_)
                    *Schritt_ = Alt;
                if (!Offen() || !W)
                    break;
                const bool Bewegt = Liste->currentIndex() != Vorige;
                if (Bewegt && Schritt_ && Schluss == 0)
                    Befund(Stelle, QStringLiteral("wählt ohne die Schritte der offenen Liste"));
                if (Bewegt)
                    if (TField* F = FeldVon(*W); F && MsgTexts().isEmpty() && F->DataSet().State() != dsBrowse) {
                        const QString Haelt = IstZahl(F->DataType()) ? QString::number(Liste->currentIndex())
                                                                      : Liste->currentText();
                        QString Feld = F->AsString();
                        if (!Gleich(Feld, Haelt) && !Gleich(F->Text(), Liste->currentText()) &&
                            !dynamic_cast<TDBWertCombo*>(W.data()) && !dynamic_cast<TDBWertListe*>(W.data()))
                            Befund(Stelle, QStringLiteral("die Liste zeigt etwas anderes, als der Datensatz hält"));
                    }
                Schritt(Fenster, Stelle, Vorher, {}, MsgTexts(), false);
                Neu();
            }
        }
    }

    // Every control at once, then the round's way out and answer.
    if (!Offen())
        return;
    const TTabellenstand Anfang = Stand();
    QList<TGetippt> Getippt;
    for (const QPointer<QWidget>& W : Alle) {
        if (!Offen())
            break;
        if (!W || NurLesend(*W))
            continue;
        QString Wert;
        try {
            Wert = Eintippen(Fenster, *W, QString());
        } catch (const std::exception&) {
        }
        if (W && !Wert.isEmpty() && !dynamic_cast<TDBGrid*>(W.data()))
            Getippt << TGetippt{W, SteuerName(*W), Wert, QString()};
        // A grid's cell goes into its row before the next control.
        if (auto* G = dynamic_cast<TDBGrid*>(W.data()))
            G->CommitEditor();
    }
    TestResponder().Reset();
    if (!Offen())
        return;
    bool Bearbeitet = false;
    for (TDataSet* D : Saetze(Fenster))
        Bearbeitet = Bearbeitet || (D->Active() && (D->State() == dsEdit || D->State() == dsInsert) && D->Modified());
    if (!Bearbeitet && !TypedTextPending())
        return Neu();
    QAbstractButton* Knopf = R.Weg == Abbrechen ? Knoepfe::Abbrechen(Fenster) : nullptr;
    if (R.Weg == Abbrechen && !Knopf)
        return Neu();
    const QString Stelle = Name + QStringLiteral(" › ") + QString::fromUtf8(R.Name);
    Befehle_ << Name + QStringLiteral(" › ") + QString::fromUtf8(R.Name);
    // A window may confirm its question once more; both get the round's answer.
    std::optional<TBleibenAntwort> Bleiben;
    if (QLatin1String(R.Antwort) == QLatin1String("Cancel")) {
        Bleiben.emplace(2);
    } else {
        ExpectQuestion(QLatin1String(R.Antwort));
        ExpectQuestion(QLatin1String(R.Antwort));
    }
    // "Abbrechen" keeps what the window showed as it was left: a field's own
    // leave step may have changed a value while the rest was typed.
    QHash<QWidget*, QString> VorDemWeg;
    for (const TGetippt& G : Getippt)
        if (G.Steuer)
            VorDemWeg.insert(G.Steuer.data(), Gezeigt(G.Steuer));
    const TTabellenstand Vorher = Stand();
    try {
        switch (R.Weg) {
        case Schliessfeld: Fenster.close(); break;
        case Esc: {
            // Esc outside a grid's cell, where it means the cell.
            QWidget* Fokus = nullptr;
            for (const QPointer<QWidget>& W : Alle)
                if (W && !dynamic_cast<TDBGrid*>(W.data()) && W->isVisible() && W->isEnabled()) {
                    Fokus = W;
                    break;
                }
            QTest::keyClick(Fokus ? Fokus : &Fenster, Qt::Key_Escape);
            break;
        }
        case Abbrechen: QTest::mouseClick(Knopf, Qt::LeftButton); break;
        }
        QCoreApplication::processEvents();
    } catch (const std::exception& E) {
        Befund(Stelle, QStringLiteral("Fehler: ") + QString::fromUtf8(E.what()));
    }
    Bleiben.reset();
    const QStringList Gefragt = MsgTexts();
    TestResponder().Reset();
    const bool Bleibt = Offen();
    const TTabellenstand Nachher = Stand();
    const std::vector<TTabellenAenderung> Diff = Unterschiede(Vorher, Nachher);
    const QString Antwort = QLatin1String(R.Antwort);
    // A record still being edited for the opener is stored with its save.
    bool FuerDenAufrufer = false;
    for (TDataSet* D : Saetze(Fenster))
        FuerDenAufrufer = FuerDenAufrufer || (D->Active() && (D->State() == dsEdit || D->State() == dsInsert) && D->Modified());
    if (Gefragt.isEmpty() && !Bleibt) {
        Befund(Stelle, QStringLiteral("geht ohne Frage"));
    } else if (Antwort == QLatin1String("No") || Antwort == QLatin1String("Cancel")) {
        if (!Diff.empty())
            Befund(Stelle, QStringLiteral("ändert Tabellen: ") + Beschreiben(Diff));
        if (Antwort == QLatin1String("Cancel") && !Bleibt)
            Befund(Stelle, QStringLiteral("geht trotz Abbrechen"));
        if (Antwort == QLatin1String("Cancel") && Bleibt)
            for (const TGetippt& G : Getippt)
                if (G.Steuer && !Gleich(Gezeigt(G.Steuer), VorDemWeg.value(G.Steuer.data())))
                    Befund(Stelle + QStringLiteral(" › ") + G.Name, QStringLiteral("zeigt nach Abbrechen nicht mehr, was getippt war"));
    } else if (!Bleibt && !FuerDenAufrufer && !Gefragt.join(QLatin1Char(' ')).contains(QStringLiteral("verwerfen"))) {
        // "Ja": each value shown is stored.
        for (const TGetippt& G : Getippt) {
            bool Gespeichert = false;
            for (const TTabellenAenderung& A : Diff)
                Gespeichert = Gespeichert || InZeilen(A.Neu, G.Wert);
            if (!Gespeichert)
                Befund(Stelle + QStringLiteral(" › ") + G.Name, QStringLiteral("Ja speichert nicht, was es zeigte"));
        }
    }
    const QSet<QString> Eigene = EigeneTabellen(Fenster);
    for (const TTabellenAenderung& A : Diff)
        if (!Eigene.contains(TabellenSchluessel(A.Tabelle)))
            Befund(Stelle, QStringLiteral("ändert ") + A.Tabelle + QStringLiteral(", die das Fenster nicht zeigt"));
    if (Bleibt)
        Neu();
}

void JedesSteuerTest::Lauf()
{
    TfrmGzs& F = PlanZeigen();
    QStringList OhneFenster;
    // A print asks for the printer first, as the program does; the pass
    // answers "Abbrechen" there.
    CreatePrintObjects();
    const auto Drucker = DruckerDialogAusfuehren;
    DruckerDialogAusfuehren = [](TQVPrinterDialog&) { return false; };
    for (Runde = 0; Runde < int(std::size(Runden)); ++Runde)
        AlleOeffnen(F, OhneFenster);
    DruckerDialogAusfuehren = Drucker;
    FreePrintObjects();
    TestResponder().Reset();

    std::cout << Fenster_.size() << " Fenster, " << Steuer_.size() << " Steuerelemente, " << Listen_.size()
              << " Listenschritte, " << Befehle_.size() << " Befehle und Wege hinaus, " << Schritte
              << " Schritte verglichen\n";
    QStringList Sortiert(Fenster_.values());
    Sortiert.sort();
    std::cout << "Fenster: " << Sortiert.join(QStringLiteral(", ")).toStdString() << "\n";
    if (qEnvironmentVariableIsSet("QUORBEL_FENSTER_LAUT")) {
        QStringList S(Steuer_.values()), B(Befehle_.values());
        S.sort();
        B.sort();
        std::cout << "Steuerelemente: " << S.join(QStringLiteral("; ")).toStdString() << "\n"
                  << "Befehle: " << B.join(QStringLiteral("; ")).toStdString() << "\n";
    }
    const std::vector<TAusnahme> Liste = Ausnahmen();
    QStringList Neu;
    std::set<QString> Genutzt;
    for (const QString& B : std::as_const(Befunde)) {
        if (const TAusnahme* A = AusnahmeFuer(Liste, B)) {
            Genutzt.insert(A->Befund);
            std::cout << "  Ausnahme: " << B.toStdString() << "\n    " << A->Grund.toStdString() << "\n";
        } else {
            Neu << B;
        }
    }
    // Both editions share the list, so an entry one edition does not meet is
    // only named: it may belong to the other, or its fault is mended.
    for (const TAusnahme& A : Liste)
        if (!Genutzt.count(A.Befund))
            std::cout << "  In diesem Lauf nicht getroffen: " << A.Befund.toStdString() << "\n";
    for (const TAusnahme& A : Liste)
        EXPECT_FALSE(A.Grund.isEmpty()) << "Ausnahme ohne Grund: " << A.Befund.toStdString();
    EXPECT_GT(Fenster_.size(), 10);
    EXPECT_TRUE(Neu.isEmpty()) << Neu.size() << " Befunde:\n" << Neu.join(QLatin1Char('\n')).toStdString();
}

class PraxisSteuer : public JedesSteuerTest {
    const char* Programm() const override { return "quorbel"; }
};
class LaborSteuer : public JedesSteuerTest {
    const char* Programm() const override { return "vashel"; }
};

TEST_F(PraxisSteuer, EveryControlKeepsWhatIsTypedOnEveryPath)
{
    Lauf();
}

TEST_F(LaborSteuer, EveryControlKeepsWhatIsTypedOnEveryPath)
{
    Lauf();
}

}  // namespace
