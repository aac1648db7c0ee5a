#include "PluginProcessor.h"

#include <gtest/gtest.h>

TEST (ProcessorBasics, NewInstanceReportsItsIdentity)
{
    PivraAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Pivra");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_TRUE (processor.uiShortcutsEnabled.load());
    EXPECT_EQ (processor.clipShapeOne.load(), 0);
    EXPECT_EQ (processor.clipShapeTwo.load(), 0);
    EXPECT_EQ (processor.inputFilterBypass.load(), 0);
}
