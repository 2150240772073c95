// Tables of test cases. Every row type has a `name`: gtest names each case by it (RowName) and
// prints it in a failure (the operator<< below, made visible to a file's rows with
// `using test::operator<<;` in the rows' namespace).
#pragma once

#include <gtest/gtest.h>

#include <concepts>
#include <ostream>
#include <string>

namespace tavrix::test {

template <typename Row>
concept NamedRow = requires(const Row& R) {
    { R.name } -> std::convertible_to<const char*>;
};

struct RowName {
    template <NamedRow Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& Info) const {
        return Info.param.name;
    }
};

template <NamedRow Row>
std::ostream& operator<<(std::ostream& Os, const Row& R) {
    return Os << R.name;
}

}  // namespace tavrix::test
