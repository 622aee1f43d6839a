/*
 * Fixes how a keyed curve is sampled, built and read from JSON. Sampling and parsing are
 * table-driven, with each row run as a test of its own and its name printed on failure. A parse
 * that fails must leave the target curve as it was, and the last test follows that rule through
 * the scene field reader, where the failure also becomes a warning.
 */
#include "engine/anim/AnimationCurve.h"

#include "engine/core/Debug.h"
#include "engine/scene/Fields.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using engine::AnimationCurve;
using engine::Keyframe;

namespace {

struct EvaluateCase {
    const char* name;
    // Each key lists time, value, in tangent and out tangent, in that order.
    std::vector<Keyframe> keys;
    float time;
    // For a quarter of the 2 s segment with out tangent 2, s = 0.25 and the scaled tangent is 4:
    // h10 gives 0.140625 × 4 = 0.5625, h01 gives 0.15625 × 1, together 0.71875.
    float expected;
};

// Expected values worked by hand from h00 = 2s³ − 3s² + 1, h10 = s³ − 2s² + s, h01 = −2s³ + 3s²,
// h11 = s³ − s², with s the fraction of the segment and the tangents scaled by the segment's length.
const EvaluateCase kEvaluateCases[] = {
    {"empty curve", {}, 0.5f, 0.0f},
    {"single key before", {{1, 3, 5, 5}}, -10.0f, 3.0f},
    {"single key on it", {{1, 3, 5, 5}}, 1.0f, 3.0f},
    {"single key after", {{1, 3, 5, 5}}, 10.0f, 3.0f},
    {"on the first key", {{0, 2, 0, 0}, {1, 4, 0, 0}}, 0.0f, 2.0f},
    {"on the last key", {{0, 2, 0, 0}, {1, 4, 0, 0}}, 1.0f, 4.0f},
    {"on an inner key", {{0, 0, 0, 0}, {1, 2, 0, 0}, {3, 0, 0, 0}}, 1.0f, 2.0f},
    {"before the first key holds it", {{0, 2, 9, 9}, {1, 4, 9, 9}}, -5.0f, 2.0f},
    {"after the last key holds it", {{0, 2, 9, 9}, {1, 4, 9, 9}}, 5.0f, 4.0f},
    {"flat tangents, middle", {{0, 0, 0, 0}, {1, 1, 0, 0}}, 0.5f, 0.5f},
    {"flat tangents, quarter", {{0, 0, 0, 0}, {1, 1, 0, 0}}, 0.25f, 0.15625f},
    {"out tangent, middle of a 2 s segment", {{0, 0, 0, 2}, {2, 1, 0, 0}}, 1.0f, 1.0f},
    {"out tangent, quarter of a 2 s segment", {{0, 0, 0, 2}, {2, 1, 0, 0}}, 0.5f, 0.71875f},
    {"in tangent of the later key", {{0, 0, 0, 0}, {1, 1, 3, 0}}, 0.5f, 0.125f},
    {"second segment", {{0, 0, 0, 0}, {1, 2, 0, 0}, {3, 0, 0, 0}}, 2.0f, 1.0f},
    {"a step: the later key holds at its time", {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 5, 0, 0}, {2, 5, 0, 0}}, 1.0f, 5.0f},
    {"a step: the earlier segment just before", {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 5, 0, 0}, {2, 5, 0, 0}}, 0.999f, 0.0f},
    {"NaN gives the first key", {{0, 2, 0, 0}, {1, 4, 0, 0}}, std::numeric_limits<float>::quiet_NaN(), 2.0f},
};

class CurveEvaluate : public testing::TestWithParam<EvaluateCase> {};

}  // namespace

TEST_P(CurveEvaluate, MatchesHandComputedValue) {
    const EvaluateCase& c = GetParam();
    // The step rows hold two keys at time 1, and the constructor's sort must keep them in the
    // given order: if swapped, time 1 would yield 0 and not 5.
    EXPECT_NEAR(AnimationCurve(c.keys).Evaluate(c.time), c.expected, 1e-5f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, CurveEvaluate, testing::ValuesIn(kEvaluateCases));

TEST(CurveHelpers, LinearIsAStraightLineAndClamped) {
    // The slope is 4 / 2 = 2, so time 0.5 gives 1. A straight line needs both tangents equal to
    // that slope; flat ones would ease in and out.
    const AnimationCurve line = AnimationCurve::Linear(0, 0, 2, 4);
    const float cases[][2] = {{-1, 0}, {0, 0}, {0.5f, 1}, {1, 2}, {1.5f, 3}, {2, 4}, {3, 4}};
    for (const auto& c : cases) EXPECT_NEAR(line.Evaluate(c[0]), c[1], 1e-5f) << "t=" << c[0];

    const AnimationCurve falling = AnimationCurve::Linear(1, 10, 3, 0);
    EXPECT_NEAR(falling.Evaluate(2), 5, 1e-5f);
    // With no time between the ends there is no slope to compute. Time 0 lies before the single
    // key and still yields 7, not the start value 0.
    EXPECT_EQ(AnimationCurve::Linear(1, 0, 1, 7).Evaluate(0), 7) << "equal times give one key at the end value";
}

TEST(CurveHelpers, ConstantHoldsEverywhere) {
    const AnimationCurve flat = AnimationCurve::Constant(0, 2, 0.25f);
    // Includes times on both sides of the 0 to 2 span, where the end keys are held.
    for (float t : {-1.0f, 0.0f, 0.7f, 2.0f, 9.0f}) EXPECT_EQ(flat.Evaluate(t), 0.25f) << "t=" << t;
}

TEST(CurveKeys, ConstructorSortsKeysByTime) {
    const AnimationCurve curve({{2, 1, 0, 0}, {0, 0, 0, 0}});
    ASSERT_EQ(curve.keys.size(), 2u);
    EXPECT_EQ(curve.keys[0].time, 0);
    EXPECT_NEAR(curve.Evaluate(1), 0.5f, 1e-5f);
    // The key at time 2 was passed first, so an unsorted curve would report 0 here.
    EXPECT_EQ(curve.EndTime(), 2);
}

namespace {

struct ParseCase {
    const char* name;
    const char* text;
    bool ok;
    std::vector<Keyframe> keys;  // when ok
};

// Each text is well-formed JSON, so a refusal comes from the curve's own rules. 1e300, for
// example, fits a double but not a float.
const ParseCase kParseCases[] = {
    {"four numbers per key", R"({"keys": [[0, 0, 0, 2], [2, 1, 0.5, 0]]})", true, {{0, 0, 0, 2}, {2, 1, 0.5f, 0}}},
    {"two numbers give flat tangents", R"({"keys": [[0, 1], [1, 3]]})", true, {{0, 1, 0, 0}, {1, 3, 0, 0}}},
    {"named fields", R"({"keys": [{"time": 1, "value": 2, "outTangent": 4}]})", true, {{1, 2, 0, 4}}},
    {"keys out of order are sorted", R"({"keys": [[1, 5], [0, 4]]})", true, {{0, 4, 0, 0}, {1, 5, 0, 0}}},
    {"no keys", R"({"keys": []})", true, {}},
    {"not an object", R"([[0, 1]])", false, {}},
    {"missing keys", R"({"key": [[0, 1]]})", false, {}},
    {"three numbers", R"({"keys": [[0, 1, 2]]})", false, {}},
    {"a text inside a key", R"({"keys": [[0, "1"]]})", false, {}},
    {"named key without value", R"({"keys": [{"time": 0}]})", false, {}},
    {"number out of float range", R"({"keys": [[0, 1e300]]})", false, {}},
};

class CurveParse : public testing::TestWithParam<ParseCase> {};

}  // namespace

TEST_P(CurveParse, ReadsTheAssetFormOrLeavesTheCurve) {
    const ParseCase& c = GetParam();
    // A key found in none of the expected results, so anything left over shows up. The row with an
    // empty list succeeds and must therefore remove it.
    const AnimationCurve before({{7, 7, 0, 0}});
    AnimationCurve curve = before;
    std::string problem;
    EXPECT_EQ(engine::ParseCurve(nlohmann::json::parse(c.text), curve, problem), c.ok) << c.name;
    if (c.ok) {
        EXPECT_EQ(curve.keys, c.keys) << c.name;
    } else {
        EXPECT_EQ(curve, before) << c.name;
        EXPECT_FALSE(problem.empty()) << c.name;
    }
}

// The name "Table" can be used again because the instances belong to a different fixture class.
INSTANTIATE_TEST_SUITE_P(Table, CurveParse, testing::ValuesIn(kParseCases));

namespace {

struct CurveHolder {
    AnimationCurve ease = AnimationCurve::Linear(0, 0, 1, 1);
    AnimationCurve other;

    // Offers each member under its JSON name to whatever visitor is passed in; here that is the
    // JSON reader.
    template <class V>
    void Fields(V& v) {
        v("ease", ease);
        v("other", other);
    }
};

}  // namespace

TEST(CurveFields, SceneFieldsReadCurvesAndKeepDefaultsOnErrors) {
    const nlohmann::json fields = nlohmann::json::parse(R"({"ease": {"keys": "nope"}, "other": {"keys": [[0, 3]]}})");
    engine::LoadContext context;
    // The warning is counted under this name, so it must match the one given to the capture below.
    context.file = "scenes/Test";
    CurveHolder holder;
    // Created before the fields are read, so that it catches the warning raised along the way.
    engine::Debug::Capture capture;
    engine::JsonFieldReader reader(fields, context);
    holder.Fields(reader);

    EXPECT_EQ(holder.ease, AnimationCurve::Linear(0, 0, 1, 1));
    // The refused "ease" must not stop the fields after it: "other" is still read, and its single
    // key holds 3 at any time.
    EXPECT_EQ(holder.other.Evaluate(5), 3);
    EXPECT_EQ(capture.Count("scenes/Test", engine::Debug::Level::Warning), 1);
}
