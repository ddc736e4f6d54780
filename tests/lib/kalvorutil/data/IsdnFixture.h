#pragma once
// The ISDN tests run against the toolbox double, put in place for each test.
#include "lib/kalvorutil/data/Tisdn.h"
#include "platform/isdn/TIsdnToolboxDouble.h"
#include "tests/support/MsgScript.h"

#include <gtest/gtest.h>

class IsdnFixture : public testing::Test {
protected:
    TIsdnToolboxDouble Toolbox;
    void SetUp() override { SetIsdnToolbox(&Toolbox); }
    void TearDown() override { SetIsdnToolbox(nullptr); }

    // A component that opened its connection with the id.
    std::unique_ptr<IsdnTB> ActiveComponent(int Id)
    {
        Toolbox.SetInitResult(Id);
        auto Component = std::make_unique<IsdnTB>();
        Component->Loaded();
        return Component;
    }
};
