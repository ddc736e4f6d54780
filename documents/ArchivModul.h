#pragma once
// The laboratory-communication module with its image archive, reached over
// automation through the object the host window holds: the patient's master
// data, the insurer's tooth cross as a plan, and up to four pictures.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TAutomationObject;
class TFieldDefs;
class TPlanSitzung;

// The message of a module that cannot be reached; also the button's hint.
QString ArchivModulNichtGeladenText();
// The message of a module that did not finish within the time-out.
QString ArchivModulAntwortetNichtText();
// The message of an answer that came after its plan gave way to another.
QString ArchivModulAntwortVerworfenText();
// Kalvor.ini [TESSALY] Timeout: seconds the wait for an answer lasts (120).
int ArchivModulTimeout();
// Whether the host window holds (or can create) the module's object.
bool ArchivModulVerfuegbar();

// The module's automation object with its typed members. Calls raise
// EOleError when the object fails.
class TArchivModulObjekt {
public:
    explicit TArchivModulObjekt(std::shared_ptr<TAutomationObject> Objekt) : Objekt(std::move(Objekt)) {}
    // Starts a procedure; element 0 names it. The automation passes the
    // array by reference; the module answers through Result only.
    void ExecuteProc(QStringList& Argumente);
    bool Processing();
    QStringList Result();
    void Busy();
    // Polls Processing with the message loop running, at most Sekunden
    // seconds; false when the module is still working then.
    bool Warten(int Sekunden, int AbfrageMs = 50);

private:
    std::shared_ptr<TAutomationObject> Objekt;
};

// The tooth-cross hand-over table of the module ("ZKVL.ZKZ"): kind of work,
// the tooth cells (tooth + "1", "2", "3", "B"), the jaw cells and the amounts.
TFieldDefs ZahnkreuzVLFelder();
// The tooth and jaw cells, which the booking's tooth-cross record shares.
QStringList ZahnkreuzUebergabeZellen();

// The three procedures of the module on a plan session.
class TArchivModul {
public:
    explicit TArchivModul(TPlanSitzung& S) : Sitzung(S) {}

    // Filled by the plan screen: places the planning symbol the tooth
    // cross's symbol list stands on onto a tooth, and restricts that list
    // again as after typing in the first plan cell.
    std::function<void(int Zahn)> ZKPlanungSetzen;
    std::function<void()> edZK111Change;

    // Patient master data into the voucher and the booking ("PatStamm").
    void PatStammHolen();
    // On the tab "Zahnkreuz" the tooth cross ("PatKreuz"), else the pictures ("PatInfo").
    void btnBrimmetClick();
    void ZahnkreuzHolen();
    void BilderHolen();

    // The argument arrays of the procedures.
    QStringList PatStammArgumente() const;
    QStringList PatKreuzArgumente() const;
    QStringList PatInfoArgumente() const;

    // Starts the module, runs the procedure and waits for it. True with the
    // answer when element 0 of the answer is empty. The screen stays live
    // while it waits: an answer is taken only into the plan that asked, so
    // one that comes after another plan (or, for the tooth cross and the
    // pictures, another level) was shown is refused with a message.
    bool Aufrufen(const QStringList& Argumente, QStringList& Antwort);

private:
    TPlanSitzung& Sitzung;
    QString PatientenNr() const;
    QString BelegPatient() const;
    void BildUebernehmen(int Slot, int Nummer, const QString& Datei, const QString& Bemerkung);
};
