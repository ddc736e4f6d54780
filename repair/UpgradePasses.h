#pragma once
// The upgrade passes of the tables, kept as data: per table the label its run
// shows, the fields whose arrival starts it, and its rules in the order they
// apply to a row. A rule is a field, a form and a value (a constant or
// something of the row); a rule that is more than that is a named function
// of UpgradePasses.cpp, referenced from the table.
#include "repair/DataUpgrade.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class TPassRun;
class TTable;

enum class TRuleForm {
    Null,              // the field is null → v
    Empty,             // its value read as text is empty (null reads empty) → v
    NotPositive,       // its integer value is 0, negative or null → v
    NotPositiveFloat,  // its float value is 0, negative or null → v
    Zero,              // its float value is 0 or null → v
    FalseToFalse,      // a Boolean false or null is written as false
    FalseOrNull,       // a Boolean false or null → v
    NotOne,            // any value other than 1 (null included) → v
    Always,            // → v
};

struct TRuleValue {
    enum TKind { Constant, RowField, RowFieldText, Computed } Kind = Constant;
    QVariant Value;     // Constant
    QString Field;      // RowField (its value), RowFieldText (its value as decimal text)
    QVariant (*Compute)(const TTable& Row, TPassRun& Run) = nullptr;
};

struct TPassRule {
    QString Field;
    TRuleForm Form = TRuleForm::Null;
    TRuleValue Value;
    // Applies only in the upgrade that brings Field, so a later upgrade keeps
    // what the users set since.
    bool OnlyWhenNew = false;
    // A rule that is more than a form (Field, Form and Value unused).
    void (*Named)(TTable& Row, TPassRun& Run) = nullptr;
};

struct TPassDefinition {
    QString Table;  // upper case
    QString Label;
    QStringList Triggers;
    std::vector<TPassRule> Rules;
    // Opens the auxiliary tables before the first row.
    void (*Open)(TPassRun& Run) = nullptr;
    // A reason to run besides the triggers.
    bool (*AlsoWhen)(const TDataUpgrade& Upgrade) = nullptr;
    // True for a row that leaves the table (kept elsewhere first).
    bool (*Drops)(TTable& Row, TPassRun& Run) = nullptr;
    // Fills the table instead of editing its rows.
    void (*Fill)(TTable& Rows, TPassRun& Run) = nullptr;
};

// Every table's pass, at most one a table.
const std::vector<TPassDefinition>& PassDefinitions();
// The same as the data upgrade runs them.
const std::vector<TTablePass>& UpgradePasses();
