/*
 * Describes as data how the rows of many tables get starting values when an upgrade brings new
 * fields, and turns the descriptions into callbacks for TDataUpgrade. Small builders make lists of
 * TPassRule; BusinessPasses, StaffPasses, CataloguePasses and ParameterPasses join them into
 * definitions with a table, a label and trigger fields; Runnable wraps each definition as a
 * TTablePass. OpenAux creates the TPassRun with its auxiliary tables and markers, the row
 * callbacks use it, and CloseAux destroys it, so they must be called in that order. The rules of a
 * row run in list order and see what earlier rules wrote.
 */
#include "repair/UpgradePasses.h"

#include "core/ExecutableName.h"
#include "core/TSettings.h"
#include "patients/Mailbox.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TField.h"
#include "platform/engine/TTable.h"
#include "platform/os/TDateTime.h"
#include "repair/DataIntegrity.h"

#include <QDate>
#include <QDir>

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>

// What one run of a pass keeps beside its rows: the auxiliary tables and the
// pass's own markers. Closed and freed when the pass ends, however it ends.
class TPassRun {
public:
    // Only references are kept, so the upgrade and the definition must outlive the run. The
    // definitions do, because they are elements of the static list in PassDefinitions.
    TPassRun(TDataUpgrade& Upgrade, const TPassDefinition& Definition) : Up(Upgrade), Def(Definition) {}

    TDataUpgrade& Up;
    const TPassDefinition& Def;

    // Case is ignored, so the spelling of a field in a rule need not match the one in NewFields.
    // OnlyWhenNew rules, LineLookupMode and TechnicianSplit depend on this answer.
    bool IsNew(const QString& Field) const { return Up.NewFields.contains(Field, Qt::CaseInsensitive); }

    // Opens a table of the folder in work, or of the main data folder.
    TTable& Open(const QString& Name, bool MainFolder = false)
    {
        auto T = std::make_unique<TTable>(&Up.Database().Session());
        const QString Main = Up.MainDataPath;
        // The main folder is taken only when it is set and is another directory than the one in
        // work. Comparing QDir objects instead of strings keeps a different spelling of the same
        // directory, such as a trailing slash, from counting as another one.
        if (MainFolder && !Main.isEmpty() && QDir(Main) != QDir(Up.Database().Directory()))
            T->SetDatabaseName(Main);
        else
            T->SetDatabaseName(Up.Database().DatabaseName());
        T->SetTableName(Name);
        // These tables serve for lookups and scans only, so they are opened read-only; rows to be
        // written go through Side or the row the pass is given.
        T->ReadOnly = true;
        T->Open();
        TTable& Opened = *T;
        // The table is stored only after Open succeeded, so a failed open leaves no entry and
        // Table gives null. The key is the name without its folder: opening the same name again
        // replaces the earlier table, and references to that one become invalid.
        Aux[Name.toUpper()] = std::move(T);
        return Opened;
    }
    // The same for a table the pass may do without.
    TTable* TryOpen(const QString& Name, bool MainFolder = false)
    {
        // Any standard exception counts as "not there", a damaged table as well as a missing one.
        // Code that uses such a table has to test the result of Table for null.
        try {
            return &Open(Name, MainFolder);
        } catch (const std::exception&) {
            return nullptr;
        }
    }
    // An open auxiliary table, or null.
    TTable* Table(const QString& Name) const
    {
        // Nothing is opened here. The name is put in upper case as in Open, and null means that it
        // was not opened in this run or that opening it failed.
        const auto It = Aux.find(Name.toUpper());
        return It == Aux.end() ? nullptr : It->second.get();
    }

    // Markers of the passes that remember something from row to row.
    bool FirstMarked = false;
    // Both markers start false in each run, because OpenAux builds a new TPassRun.
    // DefaultCostBearer uses them to recognise the first row of each of its two names.
    bool SecondMarked = false;
    std::unique_ptr<TTable> Side;  // where dropped rows are kept

private:
    // The map owns the tables. Destroying the run in CloseAux frees them, so no pointer from Table
    // may be kept beyond it.
    std::map<QString, std::unique_ptr<TTable>> Aux;
};

namespace {

using Rules = std::vector<TPassRule>;

const QDate ReleaseDate(1999, 1, 1);

// B is appended behind A, and ApplyRule later runs the rules in that order. This matters where one
// rule reads what another wrote: in GZSJUMSYM.DB, LinkDraufsicht must be filled before
// PriorityFromSymbols looks it up.
Rules operator+(Rules A, const Rules& B)
{
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

// Both ends are included: Numbered("KapPlanVerzugEinprobe", 1, 5) gives five names, from
// KapPlanVerzugEinprobe1 to KapPlanVerzugEinprobe5. With From greater than To the list is empty.
QStringList Numbered(const char* Stem, int From, int To)
{
    QStringList Names;
    for (int i = From; i <= To; ++i)
        Names << QString::fromUtf8(Stem) + QString::number(i);
    return Names;
}

// Makes one rule per field, with the same form and value. The kind of the value is not set here,
// so these rules rely on a new TRuleValue being a Constant.
Rules Each(TRuleForm Form, const QVariant& Value, const QStringList& Fields)
{
    Rules R;
    for (const QString& F : Fields) {
        TPassRule Rule;
        Rule.Field = F;
        Rule.Form = Form;
        Rule.Value.Value = Value;
        R.push_back(Rule);
    }
    return R;
}

Rules One(TRuleForm Form, const char* Field, const QVariant& Value)
{
    return Each(Form, Value, {QString::fromUtf8(Field)});
}

// Replaces null only: a stored 0 or false stays. Use it where such a value may be a choice of the
// user.
Rules Null(const char* Field, const QVariant& Value)
{
    return One(TRuleForm::Null, Field, Value);
}

// A null becomes false and a true is left alone. Writing false over false changes nothing, so
// running the rule again does no harm.
Rules FalseToFalse(const QStringList& Fields)
{
    return Each(TRuleForm::FalseToFalse, false, Fields);
}

// Field gets the value of Other of the same row, or (AsText) its decimal text.
Rules From(TRuleForm Form, const char* Field, const char* Other, bool AsText = false)
{
    // Only the name of Other is stored. Its value is read when the rule meets a row, so a rule for
    // Other that stands earlier in the list has already taken effect.
    TPassRule Rule;
    Rule.Field = QString::fromUtf8(Field);
    Rule.Form = Form;
    Rule.Value.Kind = AsText ? TRuleValue::RowFieldText : TRuleValue::RowField;
    Rule.Value.Field = QString::fromUtf8(Other);
    return {Rule};
}

// Compute is a plain function pointer and cannot capture anything; what it needs beside the row
// comes through the TPassRun. It is called only for rows whose field fits Form.
Rules Computed(TRuleForm Form, const char* Field, QVariant (*Compute)(const TTable&, TPassRun&))
{
    TPassRule Rule;
    Rule.Field = QString::fromUtf8(Field);
    Rule.Form = Form;
    Rule.Value.Kind = TRuleValue::Computed;
    Rule.Value.Compute = Compute;
    return {Rule};
}

// For work that one field and one value cannot express. The rule has no field name, so
// PassOfRuleFields finds no trigger in it, and ApplyRule looks at neither a form nor OnlyWhenNew;
// the function must make its own tests.
Rules Named(void (*Function)(TTable&, TPassRun&))
{
    TPassRule Rule;
    Rule.Named = Function;
    return {Rule};
}

// Needed above all for the form Always, which would otherwise overwrite the users' values whenever
// another new field starts the pass.
Rules OnlyWhenNew(Rules R)
{
    for (TPassRule& Rule : R)
        Rule.OnlyWhenNew = true;
    return R;
}

TField& F(const TTable& Row, const char* Name)
{
    return Row.FieldByName(QString::fromUtf8(Name));
}

// Called only once the form of the rule applies, so a computed value costs nothing for rows that
// keep what they have.
QVariant ValueOf(const TRuleValue& V, const TTable& Row, TPassRun& Run)
{
    switch (V.Kind) {
    case TRuleValue::Constant:
        return V.Value;
    case TRuleValue::RowField:
        return Row.FieldByName(V.Field).Value();
    case TRuleValue::RowFieldText: {
        const TField& Source = Row.FieldByName(V.Field);
        // A null source stays null instead of turning into the text "0"; a counter of 17 becomes
        // "17".
        return Source.IsNull() ? QVariant() : QVariant(QString::number(Source.AsInteger()));
    }
    case TRuleValue::Computed:
        return V.Compute(Row, Run);
    }
    // Reached only when Kind is none of the values above; the field then gets a null value.
    return QVariant();
}

// Decides by the present content of the field whether it gets the rule's value. The numeric and
// boolean forms test for null first, so an unset field is taken as one to fill without its number
// being looked at.
bool FormApplies(TRuleForm Form, const TField& Field)
{
    switch (Form) {
    case TRuleForm::Null:
        return Field.IsNull();
    case TRuleForm::Empty:
        return Field.AsString().isEmpty();
    case TRuleForm::NotPositive:
        return Field.IsNull() || Field.AsInteger() <= 0;
    case TRuleForm::NotPositiveFloat:
        return Field.IsNull() || Field.AsFloat() <= 0;
    // Unlike NotPositiveFloat, this form keeps negative numbers: -2.5 stays here but would be
    // replaced there.
    case TRuleForm::Zero:
        return Field.IsNull() || Field.AsFloat() == 0;
    // Both forms share one test. FalseToFalse goes with the value false and so settles nulls,
    // while FalseOrNull serves for another value, as in JUMZEIL.DB, where Auswahl becomes true.
    case TRuleForm::FalseToFalse:
    case TRuleForm::FalseOrNull:
        return Field.IsNull() || !Field.AsBoolean();
    // Just the 1 survives: in BELEG.DB an AuftragErledigt of 2, -1 or null becomes 0.
    case TRuleForm::NotOne:
        return Field.IsNull() || Field.AsInteger() != 1;
    case TRuleForm::Always:
        return true;
    }
    return false;
}

void ApplyRule(const TPassRule& Rule, TTable& Row, TPassRun& Run)
{
    // A named function takes over the whole rule, so this test comes before any use of Field,
    // which may be empty for such a rule.
    if (Rule.Named) {
        Rule.Named(Row, Run);
        return;
    }
    // CE_Kennz shows the effect: when an upgrade brings only Chargen to ARTIKEL.DB, the pass runs
    // but this return leaves CE_Kennz as the users set it.
    if (Rule.OnlyWhenNew && !Run.IsNew(Rule.Field))
        return;
    TField& Field = Row.FieldByName(Rule.Field);
    if (FormApplies(Rule.Form, Field))
        Field.SetValue(ValueOf(Rule.Value, Row, Run));
}

// --------------------------------------------------------------------------
// Order numbers: the number padded with zeros to 8 digits behind a year.

QString PadOrderNumber(QString Number)
{
    // "1234" becomes "00001234". A number of eight characters or more comes back unchanged;
    // nothing is cut off.
    while (Number.size() < 8)
        Number.prepend(QLatin1Char('0'));
    return Number;
}

// Precious-metal lines take the statistics year.
void MetalLineOrderNumber(TTable& Row, TPassRun&)
{
    TField& Order = F(Row, "Auftrag");
    const QString Number = Order.AsString();
    if (Number.isEmpty())
        return;
    QString Wide = PadOrderNumber(Number);
    // With the statistics year 2001, "1234" is first padded to "00001234" and then becomes
    // "200100001234". That has twelve characters, so a later run does not put a second year in
    // front.
    if (Wide.size() < 12)
        Wide.prepend(QString::number(Settings.StatistikJahr));
    Order.SetAsString(Wide);
}

// Vouchers take the year of their date; one of nine characters or more is
// wide already. Without a voucher date there is no year to put in front.
void VoucherOrderNumber(TTable& Row, TPassRun&)
{
    TField& Order = F(Row, "AufNummer");
    const QString Number = Order.AsString();
    const TField& Date = F(Row, "BelegDatum");
    // The length test also makes a repeated run harmless: a number widened once has twelve
    // characters and is left alone.
    if (Number.isEmpty() || Number.size() > 8 || Date.IsNull())
        return;
    // A voucher dated 5 March 2001 with the number "1234" gets "200100001234".
    Order.SetAsString(Date.Value().toDate().toString(QStringLiteral("yyyy")) + PadOrderNumber(Number));
}

// --------------------------------------------------------------------------
// GTRZEIL.DB

void OpenMetalBookings(TPassRun& Run)
{
    // The bookings may be missing; CastingDates then finds no table and leaves the dates empty.
    Run.TryOpen(QStringLiteral("GTRBUCH.DB"));
}

// A line cast lighter than it came, and filed lighter than cast, takes the
// booking's date as its casting and filing date.
void CastingDates(TTable& Row, TPassRun& Run)
{
    // GussDatum decides for both dates: where it is set, FeilDatum is not touched either.
    if (!F(Row, "GussDatum").IsNull())
        return;
    TTable* Bookings = Run.Table(QStringLiteral("GTRBUCH.DB"));
    // Locate also moves Bookings to the row found, and the date below is read from that row.
    if (!Bookings || !Bookings->Locate(QStringLiteral("Referenz"), F(Row, "Referenz").Value(), 0))
        return;
    const QVariant Day = Bookings->FieldByName(QStringLiteral("Datum")).Value();
    const double Cast = F(Row, "GussGewicht").AsFloat();
    const double Raw = F(Row, "RohGewicht").AsFloat();
    const double Finished = F(Row, "FertigGewicht").AsFloat();
    // The limit of 0.01 keeps a weight of zero from counting as lighter. With GussGewicht 10.0,
    // RohGewicht 9.5 and FertigGewicht 9.0 both dates are set; with FertigGewicht 0 only GussDatum
    // is.
    if (Raw >= 0.01 && Raw < Cast) {
        F(Row, "GussDatum").SetValue(Day);
        if (Finished >= 0.01 && Finished < Raw)
            F(Row, "FeilDatum").SetValue(Day);
    }
}

// --------------------------------------------------------------------------
// ARTIKEL.DB

void OpenTurnover(TPassRun& Run)
{
    Run.TryOpen(QStringLiteral("ARTUMS.DB"));
}

// A material's laboratory stock starts with the stock of the statistics month.
void StockFromTurnover(TTable& Row, TPassRun& Run)
{
    // Rows with another Kenner keep their null, and a stock already entered is not replaced.
    if (F(Row, "Kenner").AsInteger() != 1 || !F(Row, "LaborBestand").IsNull())
        return;
    // Zero is the answer when ARTUMS.DB could not be opened or has no row for the statistics
    // month.
    QVariant Stock = 0.0;
    if (TTable* Turnover = Run.Table(QStringLiteral("ARTUMS.DB"))) {
        // The four values must stand in the order of the field names given to Locate.
        const QVariant Key(QVariantList{F(Row, "Liste").Value(), F(Row, "Nummer").Value(), Settings.StatistikJahr,
                                        Settings.StatistikMonat});
        if (Turnover->Locate(QStringLiteral("Liste;Nummer;Jahr;Monat"), Key, 0))
            Stock = Turnover->FieldByName(QStringLiteral("LagerBestand")).Value();
    }
    F(Row, "LaborBestand").SetValue(Stock);
}

// --------------------------------------------------------------------------
// ARTZUS.DB: an addition without work steps says nothing and goes, kept in
// the side table of deleted rows of the folder.

bool WithoutWorkSteps(const TTable& Row)
{
    // OpenDeletedAdditions and DropWithoutWorkSteps must share this one test. It guarantees that
    // the side table is open as soon as there is a row to drop.
    return F(Row, "Arbeitsschritte").AsString().isEmpty();
}

void OpenDeletedAdditions(TPassRun& Run)
{
    TDatabase& Db = Run.Up.Database();
    const QString Side = TDataIntegrity::SideTableName(QStringLiteral("ARTZUS.DB"));
    // The rows are the new table's: it has the layout the side table takes.
    const QString Rows = TDataUpgrade::NewTableName(QStringLiteral("ARTZUS.DB"));
    // The side table is created and opened only when at least one row will go, so a folder without
    // such rows gets no empty table.
    bool Needed = false;
    {
        TTable Scan(&Db.Session());
        Scan.SetDatabaseName(Db.DatabaseName());
        // When the new table does not exist, the rows are still those of ARTZUS.DB itself, and
        // that table is scanned instead.
        Scan.SetTableName(Db.TableExists(Rows) ? Rows : QStringLiteral("ARTZUS.DB"));
        Scan.Open();
        // The scan stops at the first row that qualifies; one is enough to need the side table.
        for (Scan.First(); !Scan.Eof() && !Needed; Scan.Next())
            Needed = WithoutWorkSteps(Scan);
    }
    if (!Needed)
        return;
    if (!Db.TableExists(Side)) {
        TFieldDefs Fields;
        // An auto-increment field would hand out numbers of its own. As a plain integer it can
        // take the number the dropped row had.
        for (const TFieldDef& Def : Db.TableDefinition(Db.TableExists(Rows) ? Rows : QStringLiteral("ARTZUS.DB")).Fields)
            Fields.Add(Def.Name, Def.DataType == ftAutoInc ? ftInteger : Def.DataType, Def.Size, false, Def.Precision);
        // The empty index definitions give the side table no key, so rows with equal keys can be
        // kept side by side, for example from several runs.
        Db.CreateTable(Side, Fields, TIndexDefs());
    }
    Run.Side = std::make_unique<TTable>(&Db.Session());
    Run.Side->SetDatabaseName(Db.DatabaseName());
    Run.Side->SetTableName(Side);
    Run.Side->Open();
}

bool DropWithoutWorkSteps(TTable& Row, TPassRun& Run)
{
    if (!WithoutWorkSteps(Row))
        return false;
    // Side is set here, because OpenDeletedAdditions has found at least this row with the same
    // test.
    TTable& Side = *Run.Side;
    Side.Append();
    for (int i = 0; i < Row.FieldCount(); ++i)
        if (TField* Target = Side.FindField(Row.Fields(i).FieldName()))
            Target->SetValue(Row.Fields(i).Value());
    // The copy is posted before true is returned, so the row is kept before the caller learns that
    // it goes.
    Side.Post();
    return true;
}

// --------------------------------------------------------------------------
// BELEG.DB

void VoucherLockName(TTable& Row, TPassRun&)
{
    TField& Name = F(Row, "BelegLockRechnername");
    // A voucher that already has a name keeps NichtGespeichert too; the two fields are set
    // together or not at all.
    if (!Name.IsNull())
        return;
    Name.SetAsString(QString());
    F(Row, "NichtGespeichert").SetAsBoolean(false);
}

// --------------------------------------------------------------------------
// DKDZUS.DB

void OpenAddresses(TPassRun& Run)
{
    // Opened with Open and not TryOpen: SpecialForm uses the table without testing for null, so a
    // failure has to show here, before the first row.
    Run.Open(QStringLiteral("ADRESSEN.DB"));
}

QVariant DiscountFromAmount(const TTable& Row, TPassRun&)
{
    const TField& Discount = F(Row, "SRMitRabatt");
    // The result is 2 where SRMitRabatt is true and 0 where it is false or null.
    return !Discount.IsNull() && Discount.AsBoolean() ? 2 : 0;
}

void CopiesCleared(TTable& Row, TPassRun&)
{
    // SOKopien alone decides. While it is empty, all five counts are set to 0, whatever the other
    // four hold.
    if (!F(Row, "SOKopien").AsString().isEmpty())
        return;
    for (const char* Name : {"ERKopien", "SRKopien", "KVKopien", "MNKopien", "SOKopien"})
        F(Row, Name).SetAsInteger(0);
}

// A customer without a special form gets one while its address certificate
// runs: 1 when it asks before printing, else 2. A form the users set stays.
void SpecialForm(TTable& Row, TPassRun& Run)
{
    TField& Form = F(Row, "SonderForm");
    if (!Form.IsNull())
        return;
    // Zero is written first, so every early return below leaves a set form and not a null.
    Form.SetAsInteger(0);
    TTable& Addresses = *Run.Table(QStringLiteral("ADRESSEN.DB"));
    if (!Addresses.Locate(QStringLiteral("Typ;Nummer"), QVariant(QVariantList{1, F(Row, "Nummer").Value()}), 0))
        return;
    const TField& Until = Addresses.FieldByName(QStringLiteral("TestatBis"));
    // The last day still counts: a TestatBis of today goes on to 1 or 2, one of yesterday leaves
    // 0.
    if (Until.IsNull() || Until.Value().toDate() < ToQDate(Date()))
        return;
    const TField& Ask = Addresses.FieldByName(QStringLiteral("DruckAbfrage"));
    Form.SetAsInteger(!Ask.IsNull() && Ask.AsBoolean() ? 1 : 2);
}

// --------------------------------------------------------------------------
// TOUREN.DB: one row per tour the customers use.

void OpenCustomerAdditions(TPassRun& Run)
{
    // FillTours uses this table without a null test, so a failure to open it must end the pass
    // here.
    Run.Open(QStringLiteral("DKDZUS.DB"));
}

void FillTours(TTable& Rows, TPassRun& Run)
{
    TTable& Customers = *Run.Table(QStringLiteral("DKDZUS.DB"));
    // The field is fetched once; it belongs to the table and shows the value of the row the loop
    // has reached.
    TField& Tour = Customers.FieldByName(QStringLiteral("Tour"));
    // The set removes duplicates and sorts. Customers with the tours 3, 1, 3, 0 and null give the
    // two tours 1 and 3.
    std::set<int> Tours;
    for (Customers.First(); !Customers.Eof(); Customers.Next())
        if (!Tour.IsNull() && Tour.AsInteger() > 0)
            Tours.insert(Tour.AsInteger());
    const int Count = static_cast<int>(Tours.size());
    Run.Up.PassLabel(Run.Def.Label, Count);
    int Position = 0;
    for (const int Number : Tours) {
        Run.Up.PassStep(++Position, Count);
        // A tour the table holds already is not added a second time.
        if (Rows.Locate(QStringLiteral("Nummer"), Number, 0))
            continue;
        // Nummer is the only field written; naming the tour is left open.
        Rows.Append();
        Rows.FieldByName(QStringLiteral("Nummer")).SetAsInteger(Number);
        Rows.Post();
    }
}

// --------------------------------------------------------------------------
// BZEILEN.DB and TIBPOS.DB: work sequences and test instructions of the
// article, released on 01.01.1999.

bool LineLookupMode(const TPassRun& Run)
{
    // One new field among the four is enough, since ArticleLookup fills them together.
    for (const char* Name : {"AFNummer", "AFRelease", "PANummer", "PARelease"})
        if (Run.IsNew(QString::fromUtf8(Name)))
            return true;
    return false;
}

void OpenArticles(TPassRun& Run)
{
    // The articles are asked for in the main data folder, also when the pass works on another
    // folder.
    Run.Open(QStringLiteral("ARTIKEL.DB"), true);
}

void OpenArticlesForLines(TPassRun& Run)
{
    // When none of the four fields is new, the table stays closed. ArticleLookup then returns at
    // its null test, and the numbers already in the voucher lines are kept.
    if (LineLookupMode(Run))
        OpenArticles(Run);
}

// Shared by two tables that name the article number differently: LNummer in BZEILEN.DB and Nummer
// in TIBPOS.DB.
void ArticleLookup(TTable& Row, TPassRun& Run, const char* NumberField)
{
    TTable* Articles = Run.Table(QStringLiteral("ARTIKEL.DB"));
    if (!Articles)
        return;
    const QVariant Key(QVariantList{F(Row, "Liste").Value(), F(Row, NumberField).Value()});
    // Without a matching article the four fields stay as they are.
    if (!Articles->Locate(QStringLiteral("Liste;Nummer"), Key, 0))
        return;
    const QString Sequence = Articles->FieldByName(QStringLiteral("Arbeitsfolgen")).AsString();
    // The number is written even when it is empty, but the release date only goes with a number
    // that is there. The same holds for the test instruction below.
    F(Row, "AFNummer").SetAsString(Sequence);
    if (!Sequence.isEmpty())
        F(Row, "AFRelease").SetValue(ReleaseDate);
    const QString Instruction = Articles->FieldByName(QStringLiteral("Pruefanweisungen")).AsString();
    F(Row, "PANummer").SetAsString(Instruction);
    if (!Instruction.isEmpty())
        F(Row, "PARelease").SetValue(ReleaseDate);
}

void VoucherLineArticle(TTable& Row, TPassRun& Run)
{
    ArticleLookup(Row, Run, "LNummer");
}

void TitlePositionArticle(TTable& Row, TPassRun& Run)
{
    ArticleLookup(Row, Run, "Nummer");
}

// The split of a line gets its entries of the new size with the flag.
void TechnicianSplit(TTable& Row, TPassRun& Run)
{
    TField& Planned = F(Row, "IstTeSplitGeplant");
    // Widening must happen once per row, in the upgrade that brings the flag. The null test closes
    // the way for a row whose flag is already set.
    if (!Run.IsNew(Planned.FieldName()) || !Planned.IsNull())
        return;
    Planned.SetAsBoolean(false);
    TDataUpgrade::WidenTechnicianSplit(Row);
}

// --------------------------------------------------------------------------
// TERMINE.DB: the order's arrival is done, and the finishing appointment is
// now the delivery; neither belongs to a department.

void AppointmentNotes(TTable& Row, TPassRun&)
{
    TField& Note = F(Row, "Bemerkung");
    if (Note.AsString() == QLatin1String("Auftrags-Eingang")) {
        F(Row, "EingangErledigt").SetAsBoolean(true);
        F(Row, "Abteilung").Clear();
    } else if (Note.AsString() == QLatin1String("Fertigstellung")) {
        // The changed text no longer matches the test, so a second run passes the row over and
        // keeps a department entered since.
        Note.SetAsString(QStringLiteral("Auslieferung"));
        F(Row, "Abteilung").Clear();
    }
}

// --------------------------------------------------------------------------
// EMAIL.DB: filed as the mail box files a mail it finds without a folder.

QVariant MailFolder(const TTable& Row, TPassRun&)
{
    // The rules for Versand and Stapel stand before this one in the EMAIL.DB pass, so nulls in
    // both have already become false.
    return MailOrdner(F(Row, "Versand").AsBoolean(), F(Row, "Stapel").AsBoolean());
}

// --------------------------------------------------------------------------
// GZSKOTR.DB and ZAGZSKOTR.DB: the first cost bearer of each of two names
// becomes a default one.

void DefaultCostBearer(TTable& Row, TPassRun& Run, const QString& First, const QString& Second)
{
    TField& Default = F(Row, "Vorgabe");
    // A row that already has a Vorgabe is passed over and does not set a marker.
    if (!Default.IsNull())
        return;
    const QString Name = F(Row, "Kostentraeger").AsString();
    // Three empty rows "GOZ", "GOZ", "BEMA" in the practice table get true, false, true: the
    // marker keeps the second "GOZ" from becoming a default too. Any other name gets false.
    if (Name == First && !Run.FirstMarked) {
        Default.SetAsBoolean(true);
        Run.FirstMarked = true;
    } else if (Name == Second && !Run.SecondMarked) {
        Default.SetAsBoolean(true);
        Run.SecondMarked = true;
    } else {
        Default.SetAsBoolean(false);
    }
}

void LabCostBearer(TTable& Row, TPassRun& Run)
{
    DefaultCostBearer(Row, Run, QStringLiteral("Kasse BEL II"), QStringLiteral("Privat BEB 97"));
}

void PracticeCostBearer(TTable& Row, TPassRun& Run)
{
    DefaultCostBearer(Row, Run, QStringLiteral("GOZ"), QStringLiteral("BEMA"));
}

// --------------------------------------------------------------------------
// GZSJUMBO.DB: the teeth a jumbo may be copied to start as those it is valid for.

void CopyTeeth(TTable& Row, TPassRun&)
{
    // KpZahn11 stands for the whole set: once it is filled, the row counts as done and a later run
    // copies nothing.
    if (!F(Row, "KpZahn11").IsNull())
        return;
    for (int Quadrant = 1; Quadrant <= 4; ++Quadrant)
        for (int Tooth = 1; Tooth <= 8; ++Tooth) {
            // Quadrant 3 and tooth 6 give "36", so KpZahn36 takes the value of Zahn36. The two
            // loops cover 32 pairs of fields.
            const QString Number = QString::number(Quadrant * 10 + Tooth);
            TField& Copy = Row.FieldByName(QStringLiteral("KpZahn") + Number);
            if (Copy.IsNull())
                Copy.SetValue(Row.FieldByName(QStringLiteral("Zahn") + Number).Value());
        }
}

// --------------------------------------------------------------------------
// GZSJUMSYM.DB

void OpenChartSymbolTables(TPassRun& Run)
{
    // In a laboratory pass the findings are not opened, and ExportFromFinding returns before it
    // would need them. Otherwise they are required, and failing to open them ends the opening of
    // the pass.
    if (!Run.Up.LabPass)
        Run.Open(QStringLiteral("GZSBEFUND.DB"));
    // The symbol pictures are the main folder's, also for a laboratory; the
    // priority they give is looked up where it can be.
    Run.TryOpen(QStringLiteral("GZSSYMBOLE.DB"), true);
}

void ExportFromFinding(TTable& Row, TPassRun& Run)
{
    if (Run.Up.LabPass || !F(Row, "PlanungExport").IsNull())
        return;
    TTable* Findings = Run.Table(QStringLiteral("GZSBEFUND.DB"));
    if (!Findings)
        return;
    // Looks for a finding with Berechnet true whose Symbol equals the Planung of this row. Without
    // a match PlanungExport stays null.
    if (Findings->Locate(QStringLiteral("Berechnet;Symbol"), QVariant(QVariantList{true, F(Row, "Planung").Value()}), 0))
        F(Row, "PlanungExport").SetValue(Findings->FieldByName(QStringLiteral("Planung")).Value());
}

QVariant DrawAs(const TTable& Row, TPassRun&)
{
    const TField& Counter = F(Row, "Counter");
    // A null Counter is answered here, so the switch sees only real numbers.
    if (Counter.IsNull())
        return 0;
    switch (Counter.AsInteger()) {
    case -3:
    case 76:
    case 77:
    case 89:
    case 90:
        return 1;
    default:
        return 0;
    }
}

void PriorityFromSymbols(TTable& Row, TPassRun& Run)
{
    TField& Prio = F(Row, "Prio");
    if (!Prio.IsNull())
        return;
    // The 1 is written before the lookup, so it remains when the symbol table is closed, has no
    // such symbol, holds a null priority or throws.
    Prio.SetAsInteger(1);
    try {
        TTable* Symbols = Run.Table(QStringLiteral("GZSSYMBOLE.DB"));
        // LinkDraufsicht has been filled from Counter by an earlier rule of the pass where it was
        // null, so the lookup has a key also for rows from before that field.
        if (Symbols && Symbols->Locate(QStringLiteral("JumSym"), F(Row, "LinkDraufsicht").Value(), 0)) {
            const TField& Found = Symbols->FieldByName(QStringLiteral("Prio"));
            if (!Found.IsNull())
                Prio.SetValue(Found.Value());
        }
    } catch (const std::exception&) {
    }
}

void DefectSymbol(TTable& Row, TPassRun&)
{
    TField& Symbol = F(Row, "DefektSymbol");
    if (!Symbol.IsNull())
        return;
    const TField& Group = F(Row, "Gruppe");
    if (Group.IsNull())
        return;
    const int G = Group.AsInteger();
    // For any other group the field stays null and is looked at again in the next run.
    if (G == 0 || G == 12 || G == 16)
        Symbol.SetAsInteger(1);
}

// --------------------------------------------------------------------------
// BUCHUNG.DB

bool HoldsData(const TField& Field)
{
    // For a blob the size decides, so a picture field without content counts as no data.
    if (const auto* Blob = dynamic_cast<const TBlobField*>(&Field))
        return Blob->BlobSize() > 0;
    return !Field.IsNull();
}

QVariant ChartsPresent(const TTable& Row, TPassRun&)
{
    // Both pictures must be there; one alone gives false.
    return HoldsData(F(Row, "Zahnschema")) && HoldsData(F(Row, "ZahnschemaPhoto"));
}

// --------------------------------------------------------------------------
// DPARAM.DB

// The old net text was shorter than the definition's (or missing).
bool ShortNetText(const TDataUpgrade& Upgrade)
{
    // A missing field gives an index below 0 and counts as short. A size of 59 is short, 60 is
    // not. The answer both starts the DPARAM.DB pass and lets ClearNetText act.
    const int At = Upgrade.OldFields.IndexOf(QStringLiteral("NettoText"));
    return At < 0 || Upgrade.OldFields[At].Size < 60;
}

// Only a text of the old, shorter field is cleared. A text already of the
// full length was written since the field grew: a later rebuild for another
// new field keeps it.
void ClearNetText(TTable& Row, TPassRun& Run)
{
    if (!ShortNetText(Run.Up))
        return;
    TField& Text = F(Row, "NettoText");
    // Only a text that contains "netto" in any mix of case is cleared; another text of the short
    // field is kept.
    if (Text.AsString().toUpper().contains(QLatin1String("NETTO")))
        Text.Clear();
}

QVariant AddressText(const TTable&, TPassRun&)
{
    return IsPracticeEdition() ? QStringLiteral("Praxis") : QStringLiteral("Meister-Labor");
}

// --------------------------------------------------------------------------

TPassDefinition Pass(const char* Table, const char* Label, QStringList Triggers, Rules R)
{
    // Open, Drops, Fill and AlsoWhen are not set here. The lists below add them to the result
    // where a table needs them, and Runnable tests for each before using it.
    TPassDefinition D;
    D.Table = QString::fromUtf8(Table);
    D.Label = QString::fromUtf8(Label);
    D.Triggers = std::move(Triggers);
    D.Rules = std::move(R);
    return D;
}

// A pass whose triggers are the fields of its rules.
TPassDefinition PassOfRuleFields(const char* Table, const char* Label, Rules R, const QStringList& Besides = {})
{
    QStringList Triggers;
    // Each field becomes a trigger once, even if several rules name it. Rules without a field are
    // skipped, and the fields in Besides are still filled when the pass runs but do not start it.
    for (const TPassRule& Rule : R)
        if (!Rule.Field.isEmpty() && !Besides.contains(Rule.Field) && !Triggers.contains(Rule.Field))
            Triggers << Rule.Field;
    return Pass(Table, Label, Triggers, std::move(R));
}

// The triggers are written out by hand where named functions take part, because such rules carry
// no field name. A new field handled by a function has to be added to the list, or its arrival
// will not start the pass.
std::vector<TPassDefinition> BusinessPasses()
{
    std::vector<TPassDefinition> P;
    P.push_back(Pass("LAENDER.DB", "Länder-Upgrade mit ", {"NettoMetallEuro"}, Null("NettoMetallEuro", false)));
    P.push_back(Pass("ADRESSEN.DB", "Adressen-Upgrade mit ", {"Praxislabor", "KdGzsDaten", "Transferiert", "DocAktiv"},
                     Null("Praxislabor", false) + Null("KdGzsDaten", false) + Null("Transferiert", true) +
                         Null("DocAktiv", true)));
    P.push_back(Pass("DKOZEIL.DB", "Kontaktinfo-Upgrade mit ", {"Transferiert"}, Null("Transferiert", true)));
    P.push_back(Pass("GTRBUCH.DB", "Goldausgaben-Upgrade mit ", {"NachGussGewicht"},
                     From(TRuleForm::Null, "NachGussGewicht", "GussGewicht")));
    {
        // Auftrag and GussDatum are listed for the sake of the two named functions.
        TPassDefinition D = Pass("GTRZEIL.DB", "GTRZEIL-Upgrade mit ", {"Auftrag", "IstEdelmetall", "TechnikerTyp", "GussDatum"},
                                 Null("IstEdelmetall", true) + Null("TechnikerTyp", 2) + Named(MetalLineOrderNumber) +
                                     Named(CastingDates));
        D.Open = OpenMetalBookings;
        P.push_back(D);
    }
    {
        // Marking every article CE, clearing its fixed-cost number and taking
        // its work steps as the step text are starting values: they belong
        // to the upgrade that brings the field and no later one.
        TPassDefinition D = Pass(
            "ARTIKEL.DB", "Artikel-Upgrade mit ",
            {"Versand", "LaborBestand", "FestkostenNummer", "CE_Kennz", "ohneMWST", "MengenVorgabe", "Packing", "Einprobe",
             "SplitAnteil", "SplitEinprobe", "SchrittString", "TaxPunkte", "Chargen"},
            FalseToFalse({"Versand"}) +
                OnlyWhenNew(One(TRuleForm::Always, "CE_Kennz", true) + One(TRuleForm::Always, "FestkostenNummer", "0")) +
                One(TRuleForm::Zero, "MengenVorgabe", 0.0) + One(TRuleForm::Zero, "MaxMenge", 0.0) + Null("ohneMWST", 0) +
                Named(StockFromTurnover) + Null("Packing", false) + Null("Einprobe", 0) + Null("SplitAnteil", 0) +
                Null("SplitEinprobe", 0) + OnlyWhenNew(From(TRuleForm::Always, "SchrittString", "Arbeitsschritte")) +
                Null("TaxPunkte", 0.0) + Null("Chargen", 0));
        D.Open = OpenTurnover;
        P.push_back(D);
    }
    P.push_back(Pass("ARTSPLIT.DB", "Artikel-Splitvorgabe-Upgrade mit ", {"Einprobe"}, Null("Einprobe", 0)));
    {
        // Removing the additions without work steps is tied to this pass, so it happens in the
        // upgrade that brings KundenTyp.
        TPassDefinition D = Pass("ARTZUS.DB", "Artikel-Zusatz-Upgrade mit ", {"KundenTyp"}, Null("KundenTyp", 1));
        D.Open = OpenDeletedAdditions;
        D.Drops = DropWithoutWorkSteps;
        P.push_back(D);
    }
    // Selecting every line is the starting value of the selection only.
    P.push_back(Pass("JUMZEIL.DB", "Jumbozeilen-Upgrade mit ", {"Auswahl"},
                     OnlyWhenNew(One(TRuleForm::FalseOrNull, "Auswahl", true))));
    // AufNummer and BelegLockRechnername are there for the two named functions. NichtGespeichert
    // is written by VoucherLockName but does not start the pass.
    P.push_back(Pass("BELEG.DB", "Beleg-Upgrade mit ",
                     {"KostenGruppe", "Festkosten", "AuftragErledigt", "AufNummer", "SpezialBeleg", "Schalenstatus",
                      "SummeOhneMwst", "Transferiert", "Mediserv", "BelegLockRechnername", "Abrechnungsart", "OhneSkonto",
                      "Factoring", "LieferDatum"},
                     One(TRuleForm::NotPositive, "KostenGruppe", 0) + FalseToFalse({"Festkosten"}) +
                         One(TRuleForm::NotOne, "AuftragErledigt", 0) + Null("SpezialBeleg", 0) +
                         Null("SummeOhneMwst", 0.0) + One(TRuleForm::NotOne, "Schalenstatus", 0) +
                         Null("Transferiert", true) + Null("Mediserv", false) + Named(VoucherLockName) +
                         Null("Abrechnungsart", 0) + Null("OhneSkonto", false) + Null("Factoring", 0) +
                         From(TRuleForm::Null, "LieferDatum", "BelegDatum") + Named(VoucherOrderNumber)));
    {
        // Each entry gives two fields: "RG" stands for BKopfRG and BFussRG. The same list serves
        // as triggers and as the fields set to false, so a further entry needs one change.
        const QStringList Letters{"RG", "GU", "KV", "AL", "KU", "RE", "LS", "SL", "SK", "AU"};
        QStringList HeadFoot;
        for (const QString& L : Letters)
            HeadFoot << QStringLiteral("BKopf") + L << QStringLiteral("BFuss") + L;
        const QStringList Triggers =
            QStringList{"ERAlsLieferschein", "EROhneBetrag", "SROhneRgNummer", "SRAlsFrListe", "EROhneNummer",
                        "SRPrivatKenner", "BestTeileInKE", "BelegMitKE", "TitelDruckFlag", "EuroDruckFlag",
                        "PrivatOhnePreis", "RabattBeiBetrag", "RabattAufBetrag", "OhneKasse", "SRMitRabatt",
                        "KapPlanVerzugLieferung"} +
            Numbered("KapPlanVerzugEinprobe", 1, 5) +
            QStringList{"SRKeinSkontoKenner", "KVKopien", "MNKopien", "SOKopien", "SonderForm"} + HeadFoot +
            QStringList{"TaxWerte", "SkontoER", "StartSkontoFrist"};
        TPassDefinition D = Pass(
            "DKDZUS.DB", "Kundenzusatz-Upgrade mit ", Triggers,
            FalseToFalse({"ERAlsLieferschein", "EROhneBetrag", "SROhneRgNummer", "SRAlsFrListe", "OhneKasse", "EROhneNummer"}) +
                One(TRuleForm::Empty, "SRPrivatKenner", "*") +
                Each(TRuleForm::NotPositive, 0, {"BestTeileInKE", "BelegMitKE", "TitelDruckFlag", "EuroDruckFlag"}) +
                Null("PrivatOhnePreis", 0) + FalseToFalse({"SRMitRabatt"}) +
                Computed(TRuleForm::Null, "RabattBeiBetrag", DiscountFromAmount) + Null("RabattAufBetrag", 0) +
                Null("KapPlanVerzugLieferung", 2) + Each(TRuleForm::Null, 3, Numbered("KapPlanVerzugEinprobe", 1, 5)) +
                One(TRuleForm::Empty, "SRKeinSkontoKenner", "#") + Named(CopiesCleared) + Named(SpecialForm) +
                Each(TRuleForm::Null, false, HeadFoot) + Null("TaxWerte", false) + Null("SkontoER", 2) +
                Null("StartSkontoFrist", 1));
        D.Open = OpenAddresses;
        P.push_back(D);
    }
    {
        // There are no rules for existing rows; the table gets its rows from FillTours.
        TPassDefinition D = Pass("TOUREN.DB", "Touren-Upgrade mit ", {"Nummer", "Bezeichnung"}, {});
        D.Open = OpenCustomerAdditions;
        D.Fill = FillTours;
        P.push_back(D);
    }
    {
        // The technician type of a line starts as that of the neighbouring
        // tables: 2 where it is empty.
        TPassDefinition D = Pass("BZEILEN.DB", "Belegzeilen-Upgrade mit ",
                                 {"Versand", "Manuell", "TechnikerTyp", "AFNummer", "AFRelease", "PANummer", "PARelease",
                                  "IstTeSplitGeplant"},
                                 FalseToFalse({"Versand", "Manuell"}) + Null("TechnikerTyp", 2) +
                                     Named(VoucherLineArticle) + Named(TechnicianSplit));
        D.Open = OpenArticlesForLines;
        P.push_back(D);
    }
    P.push_back(Pass("TIZEIL.DB", "Titelzeilen-Upgrade mit ", {"FixMenge"}, Null("FixMenge", false)));
    {
        TPassDefinition D = Pass("TIBPOS.DB", "Belegtitelzeilen-Upgrade mit ",
                                 {"AFNummer", "AFRelease", "PANummer", "PARelease", "FixMenge"},
                                 Null("FixMenge", false) + Named(TitlePositionArticle));
        D.Open = OpenArticles;
        P.push_back(D);
    }
    P.push_back(Pass("REBU.DB", "Rebu-Upgrade mit ", {"AdressenTyp"}, Null("AdressenTyp", 1)));
    // The three fields ending in "Am" only start the pass. No rule fills them, so they stay empty.
    P.push_back(Pass("TERMINE.DB", "Termine-Upgrade mit ",
                     {"Art", "AusgangErledigt", "EingangErledigt", "ArbeitErledigt", "AusgangErledigtAm",
                      "EingangErledigtAm", "ArbeitErledigtAm"},
                     FalseToFalse({"Art", "AusgangErledigt", "EingangErledigt", "ArbeitErledigt"}) +
                         Named(AppointmentNotes)));
    return P;
}

std::vector<TPassDefinition> StaffPasses()
{
    // Times are fractions of a day, and 8 / 24 is one third.
    const double EightOClock = 1.0 / 3.0;
    std::vector<TPassDefinition> P;
    P.push_back(Pass("ABTBEZ.DB", "Abteilungsbezeichnungs-Upgrade mit ", {"PraemAbtFakt"}, Null("PraemAbtFakt", 1.0)));
    P.push_back(PassOfRuleFields("DTEZUS.DB", "Technikerzusatz-Upgrade mit ",
                                 Each(TRuleForm::Null, 0.0, Numbered("PraemUmsGesAbt", 0, 9)) +
                                     Null("PraemUmsGesProd", 0.0) + Null("PraemUmsAufFakt", 1.0) +
                                     Each(TRuleForm::Null, 0.0, {"PraemStdGesProd", "PraemANTMonLohn", "PraemAGTMonLohn"})));
    P.push_back(Pass("KALTERM.DB", "Kalender-Upgrade mit ", {"NoDTVis", "AufTerm"},
                     Null("NoDTVis", false) + Null("AufTerm", false)));
    // Nummer is a text field here: a row with Counter 17 gets "17".
    P.push_back(Pass("GEBURT.DB", "Geburtstag-Upgrade mit ", {"Typ", "Nummer"},
                     Null("Typ", 0) + From(TRuleForm::Null, "Nummer", "Counter", true)));
    {
        // The four Goldwaage rights and GeburtstageAnzeigen take over the right the user already
        // had, so nobody gains or loses access by the split. The others start with a fixed true or
        // false.
        const Rules R =
            Each(TRuleForm::Null, false,
                 {"BelegeLoeschen", "BelegeExportImport", "ErloesKonto", "ErloesKontoBearbeiten", "ErloesKontoListen",
                  "ErloesKontoStatistik", "BelegStatistikExport", "ZahnschemaPhoto", "Datev"}) +
            From(TRuleForm::Null, "GoldwaageAusgabe", "Goldwaage") + From(TRuleForm::Null, "GoldwaageGuss", "Goldwaage") +
            From(TRuleForm::Null, "GoldwaageFeilung", "Goldwaage") + From(TRuleForm::Null, "GoldwaageStatis", "Goldwaage") +
            Null("Zahnkreuz", false) +
            Each(TRuleForm::Null, true,
                 {"ZLJumbos", "Akquise", "AkquiseBearbeiten", "AkquiseStatistiken", "AkquiseListen", "AkquiseExportImport",
                  "Planarbeiten", "PlanarbeitenBearbeiten", "PlanarbeitenListen"}) +
            Each(TRuleForm::Null, false, {"Recall", "Wahlleistungskatalog"}) +
            Each(TRuleForm::Null, true,
                 {"PatientenVerwaltung", "PatientenVerwaltungBearb", "PatientenVerwaltungListe", "Patienteninfo",
                  "Terminverwaltung", "SonstigeModule", "ExterneModule", "SMS", "Tesmira", "LeistungenOnline"}) +
            From(TRuleForm::Null, "GeburtstageAnzeigen", "Geburtstage");
        // ZLJumbos is filled when another right is new, never for itself.
        P.push_back(PassOfRuleFields("DUSR.DB", "Benutzer-Upgrade mit ", R, {"ZLJumbos"}));
    }
    P.push_back(PassOfRuleFields("KAPTEZV.DB", "Techniker-Kapazitätsvorgaben-Upgrade mit ",
                                 Each(TRuleForm::Null, EightOClock, {"T1G", "T2G", "T3G", "T4G", "T5G", "T6G", "T7G"})));
    P.push_back(Pass("KAPPLAN.DB", "Kapazitäts-Planung-Upgrade mit ", {"TechnikerTyp", "NeuErstellt"},
                     Null("TechnikerTyp", 2) + Null("NeuErstellt", 0)));
    P.push_back(Pass("KAPTERMS.DB", "Kapazitäts-Schemata-Upgrade mit ", {"ZeitRunter"}, Null("ZeitRunter", false)));
    P.push_back(Pass("KAPWEG.DB", "Kapazitäts-Ausfallzeiten-Upgrade mit ", {"Startzeit"}, Null("Startzeit", EightOClock)));
    P.push_back(Pass("KAPWEGE.DB", "Kapazitäts-Planzeiten-Upgrade mit ", {"Startzeit", "TechnikerTyp"},
                     Null("Startzeit", EightOClock) + Null("TechnikerTyp", 2)));
    P.push_back(Pass("KDNWEGE.DB", "Kapazitäts-Planzeiten-Upgrade mit ", {"KundeTyp"}, Null("KundeTyp", 1)));
    // The order counts: Konto is computed from Versand and Stapel, which have to be free of nulls
    // by then.
    P.push_back(Pass("EMAIL.DB", "E-Mail-Upgrade mit ", {"Versand", "Stapel", "Konto"},
                     Null("Versand", false) + Null("Stapel", false) + Computed(TRuleForm::Null, "Konto", MailFolder)));
    return P;
}

std::vector<TPassDefinition> CataloguePasses()
{
    std::vector<TPassDefinition> P;
    P.push_back(Pass("GZSKOTR.DB", "GZS-Kostenträger-Upgrade mit ", {"Vorgabe"}, Named(LabCostBearer)));
    P.push_back(Pass("ZAGZSKOTR.DB", "GZS-Praxis-Kostenträger-Upgrade mit ", {"Vorgabe"}, Named(PracticeCostBearer)));
    // One list for the laboratory and the practice table, so both are sure to get the same
    // starting values.
    const Rules JumboLines = Null("NotFlag", 0) + Null("Teleskop", 0) + Null("MaxMengeAuf", 0);
    P.push_back(Pass("GZSJUMZEIL.DB", "GZS-Jumbozeilen-Upgrade mit ", {"NotFlag", "Teleskop", "MaxMengeAuf"}, JumboLines));
    P.push_back(Pass("ZAGZSJUMZEIL.DB", "Za-GZS-Jumbozeilen-Upgrade mit ", {"NotFlag", "Teleskop", "MaxMengeAuf"},
                     JumboLines));
    // KpZahn11 is the one trigger for the whole set of copied teeth, in line with the test in
    // CopyTeeth.
    P.push_back(Pass("GZSJUMBO.DB", "GZS-Jumbo-Upgrade mit ", {"TeleskopFlag", "KpZahn11"},
                     Null("TeleskopFlag", 0) + Named(CopyTeeth)));
    P.push_back(Pass("GZSTRANSLATE.DB", "GZS-Translate-Upgrade mit ", {"ValidFor"}, Null("ValidFor", 0)));
    // ValidPlan is filled along with ValidFor but does not start the pass by itself.
    P.push_back(Pass("GZSOCZ.DB", "GZS-VezIruduZeilen-Upgrade mit ", {"ValidFor"}, Null("ValidFor", 0) + Null("ValidPlan", 0)));
    P.push_back(Pass("GZSPLANUNG.DB", "GZS-Planungs-Upgrade mit ", {"Punktwert", "Teleskop", "TeleskopPrivat", "PlanungNr"},
                     Null("Punktwert", 0.0) + Null("Teleskop", 0) + Null("TeleskopPrivat", 0) + Null("PlanungNr", 1)));
    P.push_back(Pass("GZSLEGENDE.DB", "GZS-Legende-Upgrade mit ", {"PlanungNr"}, Null("PlanungNr", 1)));
    P.push_back(Pass("GZSPLANWAHL.DB", "GZS-Planungswahl-Upgrade mit ", {"PlanungNr"}, Null("PlanungNr", 1)));
    P.push_back(Pass("ZAGZSPLANWAHL.DB", "Za-GZS-Planungswahl-Upgrade mit ", {"PlanungNr"}, Null("PlanungNr", 1)));
    P.push_back(Pass("GZSMATERIAL.DB", "GZS-Material-Upgrade mit ", {"PlanungNr", "Manuell"},
                     Null("PlanungNr", 1) + Null("Manuell", 0)));
    P.push_back(Pass("GZSGRUPPE.DB", "GzsGruppe-Upgrade mit ", {"ImportWahlJeZahn"}, Null("ImportWahlJeZahn", 0)));
    P.push_back(Pass("GZSBEFUND.DB", "GzsBefund-Upgrade mit ", {"HKPSymbol"}, From(TRuleForm::Null, "HKPSymbol", "Symbol")));
    {
        // LinkDraufsicht must come before PriorityFromSymbols, which looks it up. PlanungExport,
        // Prio and DefektSymbol are handled by the named functions.
        TPassDefinition D =
            Pass("GZSJUMSYM.DB", "GZS-JumSym-Upgrade mit ",
                 {"PlanungExport", "DrawAs", "DrawLegende", "LinkSymbol", "LinkDraufsicht", "Primaerteil", "Prio", "Defekt",
                  "ExportFlag"},
                 Named(ExportFromFinding) + Computed(TRuleForm::Null, "DrawAs", DrawAs) + Null("DrawLegende", true) +
                     From(TRuleForm::Null, "LinkSymbol", "Counter") + From(TRuleForm::Null, "LinkDraufsicht", "Counter") +
                     Null("ExportFlag", false) + Null("Primaerteil", false) + Named(PriorityFromSymbols) +
                     Null("Defekt", 0) + Named(DefectSymbol));
        D.Open = OpenChartSymbolTables;
        P.push_back(D);
    }
    P.push_back(Pass("GZSKREUZ.DB", "GzsKreuz-Upgrade mit ", {"PlanungNr"}, Null("PlanungNr", 1)));
    // LaborNr and PlanungRV start the pass, but no rule gives them a value.
    P.push_back(Pass("BUCHUNG.DB", "Buchungs-Upgrade mit ",
                     {"GrafikVorhanden", "PlanungNr", "LaborTyp", "LaborNr", "PlanungRV", "Interims", "Intermediat", "Unfall",
                      "Unbrauchbar", "Versorgungsleiden", "Alter", "NEM", "Direktauszahlung", "FremdNr"},
                     Computed(TRuleForm::Null, "GrafikVorhanden", ChartsPresent) + Null("PlanungNr", 1) +
                         Null("LaborTyp", 19) +
                         Each(TRuleForm::Null, 0,
                              {"Interims", "Intermediat", "Unfall", "Unbrauchbar", "Versorgungsleiden", "Alter", "NEM",
                               "Direktauszahlung"}) +
                         From(TRuleForm::Null, "FremdNr", "Patienten-Nr")));
    {
        const QStringList Positions{"FzsGekippt",     "FzsGedreht",    "FzsOkVerschachtelt", "FzsVerlaengert",
                                    "FzsSteilstand",  "FzsVerkuerzt",  "FzsLueckig",         "FzsVorgestellt",
                                    "FzsZurueckgestellt", "FzsUkVerschachtelt", "FzsAlteProthesen"};
        P.push_back(PassOfRuleFields("PATIENT.DB", "Patient-Upgrade mit ",
                                     Each(TRuleForm::Null, 0, Positions) + Null("KasseTyp", 6) +
                                         From(TRuleForm::Null, "VersStatusErg", "VersStatus1")));
    }
    return P;
}

std::vector<TPassDefinition> ParameterPasses()
{
    std::vector<TPassDefinition> P;
    {
        // Each rule reads and writes its own field only (KdStbListe also
        // reads KDForderung), so their order does not matter.
        Rules R =
            Each(TRuleForm::NotPositiveFloat, 1.0, {"PLZBPFaktor", "PraxisPunktwert"}) +
            One(TRuleForm::NotPositiveFloat, "StundenJeTag", 8.0) + One(TRuleForm::NotPositiveFloat, "EffJahreszins", 0.0) +
            Each(TRuleForm::Zero, 0.0, {"LeiMengenVorgabe", "MatMengenVorgabe"}) +
            Each(TRuleForm::NotPositive, 0,
                 {"BerechneterPreis", "GespeicherterPreis", "TitelDruckFlag", "EuroDruckFlag", "TitelZusatzTrennen",
                  "TitelNummerDrucken", "TitelListe", "KdGesamt", "KdMonUeb", "TeGesamt", "TeMonUeb", "TeUmsBet",
                  "MatLagerwert", "GZSKoTr", "AuftragDruckPA", "GZSStartseite", "AuftragReport", "AuftragSortieren",
                  "TechMatZWDruck", "BelegStatExpListe", "BelegStatExpDebitor", "BelegStatExpReferenz",
                  "AuftragArbSchTermin1", "AuftragArbSchTermin2", "Laufzeit", "TechMitEffWert"}) +
            One(TRuleForm::NotPositive, "AuftragDruckAF", 2) + From(TRuleForm::NotPositive, "KdStbListe", "KDForderung") +
            FalseToFalse({"PlzKalkulation", "RGNRLoecherFuellen", "StornoLoeschen", "MaterialPruefen", "ArbFarbeAuto",
                          "Festkosten", "AuftragDruckZusatz", "AuftragDruckZusatzKunden", "MaterialPruefenAuftrag",
                          "AuftragMitZeiten", "TerminListe1", "TerminListe2", "TerminListe3", "TerminListe4",
                          "MatNachwMitTechniker", "KonformBilder", "KonformZahnkreuz", "MatnachwBilder",
                          "MatnachwZahnkreuz", "AuftragTerminArt", "AuftragKundenTermine", "TechMatStatistik",
                          "BelegStatExpAbschluss", "Ratenzahlung"}) +
            Each(TRuleForm::Null, 0,
                 {"MitKdNr", "MitZeitwert", "EingabeKasse", "EingabeListe", "EingabePrKasse", "EingabePrPrivat",
                  "Arbeitszettel", "PrivatOhnePreis", "AuftragArbSchSort", "EingabeMetall", "AufTermineTrennen",
                  "KeinRabattAufUmsatz", "PlanLeiAuto", "KassenSchublade", "KLadeCom", "KLadeStop", "Menge0NichtPruefen",
                  "KapLookAnsicht1", "KapLookAnsicht2", "KapLookAnsicht3", "LaborBelegDrucken", "RechnungsBasis",
                  "GoldboxBuchungWenn", "GoldboxGussWenn", "GoldboxFeilungWenn", "GoldboxRueckgabeWenn", "VerlustBasis",
                  "ArbschMitSplitpos", "PatHistBeleg", "PatHistAuftrag", "PatHistAufFix", "KapPlanVergangeneZeiten",
                  "Bundesland", "EingabeDatum", "KapPlanSplitPrio"}) +
            Each(TRuleForm::Null, 1, {"MitKopieNr", "KLadeDaten", "VorAnmSplitPrio"}) + Null("KLadeParity", 2) +
            Null("KLadeBaud", 6) + Null("MaxFeilVerlust", 0.0) +
            Each(TRuleForm::Null, true,
                 {"MitWachsgewicht", "MitTresor", "MitMuffel", "FeilstaubBuchen", "GusskegelBuchen", "GoldboxBuchung",
                  "GoldboxGuss", "GoldboxFeilung", "GoldboxRueckgabe", "TypArbartSchrittweise", "PlanungSchrittweise",
                  "HoleGoldtresor", "AbrechnungsAssistent", "TypArbartPlausi", "JumboMengeLesen", "JumboTechLesen",
                  "JumboMengeFragen", "JumboTechFragen"}) +
            Each(TRuleForm::Null, false,
                 {"BelegLinkMat", "AuftragLinkMat", "KVZahnkreuz", "RechnungZahnkreuz", "MatNachwDirektDruck",
                  "DepotNegativ", "KapPlanAfterVashel", "KapPlanMitMaterial", "AuftragKundenParamLesen",
                  "EingabeAbrechart", "AusdruckAbrechart"}) +
            Null("LaborBelegName", QStringLiteral("Laborbeleg")) +
            Null("RechnungsText", QStringLiteral("Auftragsbestätigung &")) +
            One(TRuleForm::Empty, "MatNachwTextOhne",
                QStringLiteral("Dieser Beleg wurde maschinell erstellt und ist auch ohne Unterschrift gültig.")) +
            One(TRuleForm::Empty, "FussPatinfo", QStringLiteral("Eine Service-Leistung Ihres Meisterlabors")) +
            One(TRuleForm::Empty, "PatAntText", QStringLiteral("Investitionssumme für Ihr Wohlbefinden")) +
            Computed(TRuleForm::Empty, "AnschriftText", AddressText);
        // ApplyRule goes straight to the function, which is the one to decide whether the text is
        // cleared.
        TPassRule Net;
        Net.Field = QStringLiteral("NettoText");
        Net.Named = ClearNetText;
        R.push_back(Net);
        // A net text that grew runs the pass although no field is new.
        TPassDefinition D = PassOfRuleFields("DPARAM.DB", "Parameter-Upgrade mit ", R, {"NettoText"});
        // NettoText is kept out of the triggers, so this test alone speaks for it: a short or
        // missing old field runs the pass, a grown one does not.
        D.AlsoWhen = ShortNetText;
        P.push_back(D);
    }
    // All fields here are triggers through their rules, so adding a rule is enough to have a new
    // parameter filled. BefundVorgabe is also corrected when negative; the others are filled only
    // from null.
    P.push_back(PassOfRuleFields(
        "DPARAM2.DB", "Parameter-Upgrade mit ",
        One(TRuleForm::NotPositive, "BefundVorgabe", 0) + Null("GzsTechLesenRech", 1) + Null("GzsTechLesenAuf", 1) +
            Null("EingabeAusdrucke", 0) + Null("EingabeNiederlassung", 0) + Null("GarantieStart", 0) +
            Null("GarantieMonate", 24) + Null("FussPraxisKalk", QStringLiteral("Eine Service-Leistung Ihrer Zahnarztpraxis")) +
            Null("Gemeinschaftspraxis", false) + Null("KoFuPDF", 0) + Null("KoFuFAX", 0) + Null("MmM0", 0) +
            Null("HKPFormular", 0) + Null("PatEinblenden", 0) + Null("PatEinlesen", 0)));
    return P;
}

std::vector<TPassDefinition> AllPasses()
{
    std::vector<TPassDefinition> All;
    // The parts are joined in this order, and UpgradePasses keeps it.
    for (auto Part : {BusinessPasses(), StaffPasses(), CataloguePasses(), ParameterPasses()})
        All.insert(All.end(), Part.begin(), Part.end());
    return All;
}

TTablePass Runnable(const TPassDefinition& Def)
{
    // One run at a time: the run's state lives from OpenAux to CloseAux.
    auto Run = std::make_shared<std::optional<TPassRun>>();
    // The callbacks keep Def by reference, so it must be an element of a list that lives as long
    // as the pass, never a temporary.
    TTablePass Pass;
    Pass.Table = Def.Table;
    Pass.Triggers = Def.Triggers;
    Pass.Label = Def.Label;
    Pass.OpenAux = [Run, &Def](TDataUpgrade& Upgrade) {
        // Destroys what an earlier run may have left behind and starts with new markers and no
        // tables. It must come before Def.Open, which fills this state.
        Run->emplace(Upgrade, Def);
        if (Def.Open)
            Def.Open(**Run);
    };
    // Destroys the TPassRun and with it the auxiliary tables and the side table.
    Pass.CloseAux = [Run](TDataUpgrade&) { Run->reset(); };
    // The run is used without a test, so OpenAux must have been called and CloseAux not yet. This
    // also holds for Drops and Fill.
    Pass.Rules = [Run, &Def](TTable& Row, TDataUpgrade&) {
        for (const TPassRule& Rule : Def.Rules)
            ApplyRule(Rule, Row, **Run);
    };
    // This test needs only the upgrade and no TPassRun, so it can be asked before OpenAux.
    if (Def.AlsoWhen)
        Pass.AlsoWhen = Def.AlsoWhen;
    if (Def.Drops)
        Pass.Drops = [Run, &Def](TTable& Row, TDataUpgrade&) { return Def.Drops(Row, **Run); };
    if (Def.Fill)
        Pass.Fill = [Run, &Def](TTable& Rows, TDataUpgrade&) { Def.Fill(Rows, **Run); };
    return Pass;
}

}  // namespace

// Built at the first call and not changed afterwards. The passes hold references to these
// elements, so the list must not be rebuilt or copied from for them.
const std::vector<TPassDefinition>& PassDefinitions()
{
    static const std::vector<TPassDefinition> Definitions = AllPasses();
    return Definitions;
}

const std::vector<TTablePass>& UpgradePasses()
{
    // PassDefinitions is called while this list is being built, so the definitions are finished
    // first and, as statics go in reverse order, destroyed last. Callers share these passes and
    // their run state, so one table's pass must not run twice at the same time.
    static const std::vector<TTablePass> Passes = [] {
        std::vector<TTablePass> P;
        for (const TPassDefinition& Def : PassDefinitions())
            P.push_back(Runnable(Def));
        return P;
    }();
    return Passes;
}
