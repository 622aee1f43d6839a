/*
 * Exercises the event types through binding, invoking, replacing and clearing of targets. Add
 * appends a target while assignment leaves just the new one, and Invoke runs the bound targets in
 * order with the same arguments. An event with a result gives that of its last target, or false
 * for BoolEvent when nothing is bound. The targets write into locals captured by reference, which
 * the assertions then read.
 */
#include "engine/scene/World.h"
#include "foundation/Events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(EventsTest, AddAppendsTargetsThatRunInTheOrderTheyWereBound) {
    std::string order;
    VoidEvent event;
    event.Add([&order] { order += "a"; });
    event.Add([&order] { order += "b"; });
    event.Add([&order] { order += "c"; });
    EXPECT_EQ(event.TargetCount(), 3u);
    event.Invoke();
    // The call operator does the same as Invoke, so the three targets run a second time and the
    // string becomes "abcabc".
    event();
    EXPECT_EQ(order, "abcabc");
}

TEST(EventsTest, AssigningReplacesEveryBoundTarget) {
    std::string order;
    FloatEvent event;
    event.Add([&order](float) { order += "old1"; });
    event.Add([&order](float) { order += "old2"; });
    // The cast to int makes the text "3"; std::to_string on a float would give "3.000000".
    event = [&order](float number) { order += "new" + std::to_string(static_cast<int>(number)); };
    EXPECT_EQ(event.TargetCount(), 1u);
    event.Invoke(3);
    EXPECT_EQ(order, "new3");
}

TEST(EventsTest, AResultReturningEventYieldsTheLastTargetsResult) {
    struct Case {
        std::vector<bool> results;
        bool expected;
    };
    // The mixed cases rule out combining the results: {true, false} gives false, so it is no
    // logical or, and {false, true} gives true, so it is no logical and.
    const Case cases[] = {
        {{true}, true}, {{false}, false}, {{true, false}, false}, {{false, true}, true}, {{false, false, true}, true},
    };
    for (const Case& c : cases) {
        int called = 0;
        BoolEvent event;
        for (bool result : c.results) {
            // The result is captured by value because the loop variable is gone once its pass
            // ends, while the counter is shared by reference to add up the calls.
            event.Add([result, &called](bool) {
                ++called;
                return result;
            });
        }
        EXPECT_EQ(event.Invoke(true), c.expected);
        EXPECT_EQ(called, static_cast<int>(c.results.size())) << "every target runs";
    }
}

TEST(EventsTest, UnboundEventsDoNothingAndYieldTheDefaultResult) {
    BoolEvent boolEvent;
    VoidEvent voidEvent;
    FloatEvent floatEvent;
    EXPECT_FALSE(boolEvent.IsBound());
    EXPECT_FALSE(static_cast<bool>(voidEvent));
    EXPECT_EQ(floatEvent.TargetCount(), 0u);
    EXPECT_FALSE(boolEvent.Invoke(true));
    voidEvent.Invoke();
    floatEvent.Invoke(1);

    // The target returns true, so the false after Clear can only mean that it is no longer run.
    boolEvent = [](bool) { return true; };
    boolEvent.Clear();
    EXPECT_FALSE(boolEvent.IsBound());
    EXPECT_FALSE(boolEvent.Invoke(true));
}

TEST(EventsTest, EveryTargetReceivesTheArguments) {
    std::vector<std::string> seen;
    StringsEvent signals;
    for (const char* who : {"first", "second"}) {
        signals.Add([&seen, who](const std::string& Type, const std::vector<std::string>& Signs) {
            seen.push_back(std::string(who) + ":" + Type + ":" + std::to_string(Signs.size()));
        });
    }
    signals.Invoke("Bottom", {"a", "b"});
    EXPECT_EQ(seen, (std::vector<std::string>{"first:Bottom:2", "second:Bottom:2"}));

    // Both slots start as null, so a target that did not run would leave a mismatch with marker.
    engine::Node* received[2] = {};
    ObejctEvent objectEvent;
    objectEvent.Add([&received](engine::Node* Object) { received[0] = Object; });
    objectEvent.Add([&received](engine::Node* Object) { received[1] = Object; });
    engine::World world;
    engine::Node* marker = world.CreateNode("Target");
    objectEvent.Invoke(marker);
    EXPECT_EQ(received[0], marker);
    EXPECT_EQ(received[1], marker);
}

}  // namespace
