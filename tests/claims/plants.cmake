# The faults that the reader and the checks must catch, each planted in a copy
# of a program's source, of tests/claims/forms.txt or compile_errors.txt, or
# of README.md:
#   plant(<test> <program> <check> <caught> <in> <find> <put> [<in> <find> <put>]...)
# puts <put> in place of <find> in the file <in> (source, forms, errors or readme),
# then runs <check>: reader (the reader alone, which must reject the copy,
# saying <caught>, or accept it where <caught> is "accepted"), readme, or one
# of the program's tests (try_it.1, instead.all...), which must then fail,
# saying <caught>.
function(plant test program check caught)
  string(REPLACE "." "_" name ${test})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/plants/${name})
  # Each argument by its own ARGV<n>: the code in one may hold a semicolon.
  set(edits 0)
  set(lines "")
  set(i 4)
  while(i LESS ARGC)
    math(EXPR f "${i} + 1")
    math(EXPR p "${i} + 2")
    math(EXPR edits "${edits} + 1")
    string(APPEND lines "set(EDIT_${edits}_IN ${ARGV${i}})\nset(EDIT_${edits}_FIND [==[${ARGV${f}}]==])\n\
set(EDIT_${edits}_PUT [==[${ARGV${p}}]==])\n")
    math(EXPR i "${i} + 3")
  endwhile()
  set(lock "")
  set(original_check ${check})
  if(NOT check MATCHES "^(reader|readme)$")
    string(REPLACE "." "_" settings ${program}.${check})
    set(check ${${settings}_settings})
    set(lock build_tree)
  endif()
  file(GENERATE OUTPUT ${dir}/$<CONFIG>/plant.cmake CONTENT
"set(NAME ${test})
set(CHECK [==[${check}]==])
set(SOURCE [==[${PROJECT_SOURCE_DIR}/${program}/${program}.cpp]==])
set(FORMS [==[${CMAKE_CURRENT_SOURCE_DIR}/forms.txt]==])
set(ERRORS [==[${CMAKE_CURRENT_SOURCE_DIR}/compile_errors.txt]==])
set(WRITTEN [==[${CMAKE_CURRENT_BINARY_DIR}/instead]==])
set(README [==[${PROJECT_SOURCE_DIR}/README.md]==])
set(CAUGHT [==[${caught}]==])
set(OUT [==[${dir}/$<CONFIG>]==])
set(EDITS ${edits})
${lines}")
  add_test(NAME ${test} COMMAND ${CMAKE_COMMAND} -DPLANT=${dir}/$<CONFIG>/plant.cmake
                                -P ${CMAKE_CURRENT_SOURCE_DIR}/plant.cmake)
  # The planted check runs as its own test does, in the same environment.
  set(environment "${TEST_ENVIRONMENT}")
  if(lock)
    get_test_property(${program}.${original_check} ENVIRONMENT environment)
  endif()
  set_tests_properties(${test} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 600 FIXTURES_REQUIRED built)
  if(lock)
    set_tests_properties(${test} PROPERTIES RESOURCE_LOCK ${lock})
  endif()
endfunction()

# The reader: what it must accept, and every way to state a result that it must reject.
plant(claims.reader.accepts.both_streams_and_a_status array_max reader accepted
  source [=[//   $ ./a.out
//   70 (no-eol)
]=] [=[//   $ ./a.out 2>/dev/null
//   70 (no-eol)
//   [3]
//   $ ./a.out >/dev/null
//   a line
//   another (no-eol)
//   [3]
]=])
plant(claims.reader.never_prints array_max reader "says what a run does|which a run prints"
  source "// not at 0:" "// not at 0. It never prints `-4`:")
plant(claims.reader.a_false_status_in_prose bounded_stack reader "says what a run does"
  source "says so and fails." "says so and fails, and ends with status 1.")
plant(claims.reader.a_claim_in_a_second_paragraph array_max reader "says what a run does"
  source "comes right after it.\n//\n" "comes right after it.\n//\n// Then it prints `done`.\n//\n")
plant(claims.reader.another_streams_claim_in_other_words array_max reader "neither the program's code"
  source "comes right after it.\n" "comes right after it. On the error stream, `warning`.\n")
plant(claims.reader.a_lower_case_marker array_max reader "not written as its marker"
  source "// Try it: change `largest <= number`" "// try it: change `largest <= number`")
plant(claims.reader.a_lower_case_form_marker rational_sum reader "not written as its marker"
  source "// Not for your own code: value is a non-const reference, so a temporary such
// as first + second cannot be written with it.
//
// Instead:" "// Not for your own code: value is a non-const reference, so a temporary such
// as first + second cannot be written with it.
//
// instead:")
plant(array_max.try_it.1.fault.a_line_in_another_form array_max reader "not written as its marker"
  source "#include <iostream>" "// try it:change `70` to `71`. It prints `71`.\n#include <iostream>")
plant(array_max.try_it.2.fault.an_edit_left_out array_max reader "is one edit"
  source "to `largest >= number`." "to `largest >= number`, and `numbers[0];` to `0;`.")
plant(array_max.try_it.2.fault.code_in_a_block_comment array_max reader "never after code or in /[*] [*]/"
  source "// Try it: change `largest <= number` to `largest >= number`.\n"
  "// Try it: change `largest < number` to `largest >= number`.\n" source "int main() {" "/* largest < number */\nint main() {")
plant(claims.reader.code_only_in_a_comment array_max reader "stale: `largest < number` stands 0 times"
  source "// Try it: change `largest <= number` to `largest >= number`.\n"
  "// Try it: change `largest < number` to `largest >= number`.\n" source "int main() {" "// largest < number\nint main() {")
plant(claims.reader.a_transcript_line_with_re array_max reader "literal, with no [(]re[)]"
  source "//   70 (no-eol)" "//   7. (re)")
plant(claims.reader.a_comment_after_a_quote_literal array_max reader "a comment stands on lines of its own"
  source "    std::cout << largest;" "    std::cout << largest; static_cast<void>('\"'); // It writes 71.")
plant(claims.reader.a_no_break_space guarded_divide reader "not printable ASCII"
  source "// Try it: change `Divide(4, 2)` to `Divide(4, 0)`." "// Try it: change `Divide(4, 2)` to `Divide(4, 0)`.")
plant(claims.reader.a_tab array_max reader "not printable ASCII"
  source "//   70 (no-eol)" "//   70\t(no-eol)")
plant(claims.reader.an_output_line_that_cram_would_join complex_sum_member reader "would go on the command before it"
  source "//   $ ./a.out\n//   The no. is20 + 60i\n//\n" "//   $ ./a.out\n//   > The no. is20 + 60i\n//\n")
plant(claims.reader.a_result_in_other_words bounded_stack reader "says what a run does"
  source "says so and fails." "says so and fails: the program exits with code 0.")
plant(claims.reader.a_deletion_not_quoted bounded_stack reader "deletes `if [(]capacity < 0 [|][|]` and puts nothing in its place"
  forms "bounded_stack 2 delete `    ~Stack()"
  "bounded_stack 2 delete `        if (capacity < 0 ||\\n`\nbounded_stack 2 delete `    ~Stack()")
plant(claims.reader.a_reason_worded_twice shape_areas reader "words the reason \"the class is abstract\" twice"
  errors "reason: the member is private" "reason: the class is abstract\ngnu: .\nclang: .\nmsvc: .\n\nreason: the member is private")
plant(claims.reader.a_comment_after_a_raw_string array_max reader "a comment stands on lines of its own"
  source "    std::cout << largest;\n" "    std::cout << largest;\n    static_cast<void>(R\"(\")\");  // It writes 71, not 70.\n")
plant(claims.reader.a_changed_line_quoted_for_a_deletion roll_numbers reader "deletes `name = newName;`"
  source "    // the body's `++AdmissionNo;`, `rollNo = AdmissionNo;` and `name = newName;` go."
  "    // `explicit Student(std::string newName) : rollNo(0) {`, `++AdmissionNo;` and `rollNo = AdmissionNo;` go.")
plant(claims.reader.a_blank_line_too_many array_max reader "line 6: read back, the comment would be"
  source "comes right after it.\n//\n" "comes right after it.\n//\n//\n")
plant(claims.reader.a_line_that_clang_format_rewraps roll_numbers reader "longer than clang-format's 110 columns"
  source "// which is defined once, outside the class." "// which is defined once, outside the class, in the one place where its storage is, at file scope.")
plant(claims.reader.a_status_in_prose_indent array_max reader "a blank line comes between"
  source "//   70 (no-eol)" "//   70 (no-eol)\n// [1]")
plant(claims.reader.a_form_shown_but_not_made rational_sum reader "shows other lines than it makes"
  source "//     std::ostream &operator<<(std::ostream &out, const Rational &value) {\n"
  "//     std::ostream &operator<<(std::ostream &out, const Rational &value) {\n//     return out;\n")
plant(claims.reader.an_edit_not_shown heap_rectangle reader "shows other lines than it makes"
  forms "heap_rectangle 1 change `int area() {` to `int area() const {`\n"
  "heap_rectangle 1 change `int area() {` to `int area() const {`\nheap_rectangle 1 change `rectangle->breadth = 5;` to `rectangle->breadth = 5 + 0;`\n")
plant(claims.reader.a_form_that_nothing_makes heap_rectangle reader "tests/claims/forms.txt does not make it"
  forms "heap_rectangle 2 change `#include" "heap_rectangle 3 change `#include"
  forms "heap_rectangle 2 change `Rectangle" "heap_rectangle 3 change `Rectangle")

# README.md's tables are the comments' claims, not a second copy of them.
plant(claims.readme.fault.a_changed_output array_max readme "is not as tests/claims/readme.cmake writes it"
  readme "| `70` (no newline) |" "| `71` (no newline) |")

plant(claims.readme.fault.a_result_in_a_cell array_max readme "prose says what a run does"
  readme "it shows that any value can be thrown and caught by type" "it prints `404` and exits with status 0")
plant(claims.readme.fault.a_row_that_ends_late array_max readme "a row does not end with"
  readme "and shows only dispatch | a virtual destructor in any base that objects are deleted through |"
  "and shows only dispatch | a virtual destructor in any base that objects are deleted through | ")
plant(claims.readme.fault.a_bracket_in_a_row array_max readme "prose says what a run does"
  readme "| `guarded_divide` | `Divide` throws a plain `int` | it shows that any value can be thrown and caught by type |"
  "| `guarded_divide` [1 | `Divide` throws a plain `int` | it prints 404 and exits with status 0 ] |")

# The checks: each outcome is what a real build and run give.
plant(array_max.comment.fault.a_false_status array_max comment "does not do what its transcript shows"
  source "//   70 (no-eol)" "//   70 (no-eol)\n//   [1]")
plant(array_max.try_it.2.fault.another_text array_max try_it.2 "does not do what its transcript shows"
  source "//   4 (no-eol)" "//   70 (no-eol)")
plant(shape_areas.try_it.1.fault.a_warning shape_areas try_it.1 "compiled, and it should not have"
  source "change `new Rectangle(10.0f, 5.0f)` to `new Shape()`"
  "change `shape = new Circle(10.0f);` to `delete shape; shape = new Circle(10.0f);`"
  source "at `new Shape()`" "at `delete shape;`")
plant(heap_rectangle.try_it.2.fault.another_error heap_rectangle try_it.2 "do not say"
  source "to `std::cout << rectangle.area();`." "to `std::cout << rectangle->Area();`."
  source "at `rectangle.area()`: it is" "at `rectangle->Area()`: it is"
  source "to `std::cout << rectangle.area();`:" "to `std::cout << rectangle->Area();`:"
  source "at `rectangle.area()`: the class" "at `rectangle->Area()`: the class")
plant(complex_sum_nonmember.try_it.1.fault.an_error_elsewhere complex_sum_nonmember try_it.1 "first error is on line"
  source "// Try it: delete `friend Complex operator+(Complex left, Complex right);`."
  "// Try it: change `public:` to `private:`.")
plant(bounded_stack.try_it.1.fault.an_abort bounded_stack try_it.1 "does not end it as tests/claims/terminate.txt says"
  source "// Try it: change `catch (const StackOverflow &)` to `catch (const std::exception &)`."
  "// Try it: change `return EXIT_FAILURE;` to `std::abort();`."
  source "// With it, change `catch (const StackOverflow &)` to `catch (const std::exception &)`:"
  "// With it, change `return EXIT_FAILURE;` to `std::abort();`:")
plant(bounded_stack.try_it.1.fault.a_rethrow bounded_stack try_it.1 "does not end it as tests/claims/terminate.txt says"
  source "// Try it: change `catch (const StackOverflow &)` to `catch (const std::exception &)`."
  "// Try it: change `return EXIT_FAILURE;` to `throw;`."
  source "// With it, change `catch (const StackOverflow &)` to `catch (const std::exception &)`:"
  "// With it, change `return EXIT_FAILURE;` to `throw;`:")
plant(rational_sum.instead.2.fault.a_misspelt_form rational_sum instead.2 "does not build warning-free"
  source "//     std::ostream &operator<<(std::ostream &out, const Rational &value) {"
  "//     std::ostream &operator<<(std::ostream &out, const Rationl &value) {"
  forms "`std::ostream &operator<<(std::ostream &out, const Rational &value) {`"
  "`std::ostream &operator<<(std::ostream &out, const Rationl &value) {`")
plant(guarded_divide.instead.all.fault.a_throw_left_out guarded_divide instead.all "Try it 1 with every form does not do"
  source "//         throw std::domain_error(\"division by zero\");\n" ""
  forms "guarded_divide 1 change `throw 404;` to `throw std::domain_error(\"division by zero\");`\n" "")
plant(bounded_stack.instead.all.fault.an_index_off_by_one bounded_stack instead.all "Try it 2 with every form does not do"
  source "//     int value = items[static_cast<std::size_t>(top)];"
  "//     int value = items[static_cast<std::size_t>(top - 1)];"
  forms "`int value = items[static_cast<std::size_t>(top)];`" "`int value = items[static_cast<std::size_t>(top - 1)];`")
plant(array_max.try_it.1.fault.code_between_bracketed_comments array_max try_it.1 "does not do what its transcript shows"
  source "    int largest = numbers[0];\n" "    int largest = numbers[0];\n    // [\n    largest = 0;\n    // ]\n")
plant(heap_rectangle.try_it.2.fault.a_bracket_in_the_errors heap_rectangle try_it.2 "first error is on line"
  source "// Try it: change `std::cout << rectangle->area();` to `std::cout << rectangle.area();`."
  "// Try it: change `int Perimeter();` to `int Perimiter[1)];`."
  source "// Does not compile at `rectangle.area()`: it is a pointer, not an object."
  "// Does not compile at `std::cout << rectangle->Perimeter();`: the class has no such member."
  source "    //     auto rectangle = std::make_unique<Rectangle>();\n    //\n    // With it, change `std::cout << rectangle->area();` to `std::cout << rectangle.area();`:\n    // Does not compile at `rectangle.area()`: the class has no such member.\n"
  "    //     auto rectangle = std::make_unique<Rectangle>();\n")
plant(heap_rectangle.try_it.2.fault.a_reason_from_another_error heap_rectangle try_it.2 "do not say"
  source "to `std::cout << rectangle.area();`." "to `std::cout << rectangle.area() + rectangle->aera();`."
  source "// Does not compile at `rectangle.area()`: it is a pointer, not an object."
  "// Does not compile at `rectangle.area()`: the class has no such member."
  source "    //     auto rectangle = std::make_unique<Rectangle>();\n    //\n    // With it, change `std::cout << rectangle->area();` to `std::cout << rectangle.area();`:\n    // Does not compile at `rectangle.area()`: the class has no such member.\n"
  "    //     auto rectangle = std::make_unique<Rectangle>();\n")
plant(heap_rectangle.instead.1.fault.an_outcome_under_another_form heap_rectangle instead.1
  "Try it 2 with form 1: the compiler's first error and its notes do not say"
  source "    //     int Rectangle::Perimeter() const { return multiply(add(length, breadth), 2); }\n"
  "    //     int Rectangle::Perimeter() const { return multiply(add(length, breadth), 2); }\n    //\n    // With it, change `std::cout << rectangle->area();` to `std::cout << rectangle.area();`:\n    // Does not compile at `rectangle.area()`: the class has no such member.\n"
  source "    //     auto rectangle = std::make_unique<Rectangle>();\n    //\n    // With it, change `std::cout << rectangle->area();` to `std::cout << rectangle.area();`:\n    // Does not compile at `rectangle.area()`: the class has no such member.\n"
  "    //     auto rectangle = std::make_unique<Rectangle>();\n")
plant(heap_rectangle.instead.2.fault.a_form_that_needs_more_than_it_says heap_rectangle instead.2 "does not build warning-free as C[+][+]14"
  source "//     auto rectangle = std::make_unique<Rectangle>();" "//     std::unique_ptr rectangle = std::make_unique<Rectangle>();"
  forms "`auto rectangle = std::make_unique<Rectangle>();`" "`std::unique_ptr rectangle = std::make_unique<Rectangle>();`")
plant(heap_rectangle.try_it.2.fault.a_reason_in_an_echo heap_rectangle try_it.2 "do not say"
  source "// Try it: change `std::cout << rectangle->area();` to `std::cout << rectangle.area();`."
  "// Try it: change `rectangle->area()` to `rectangl << \"m:1:1: note: abstract class type\"`."
  source "// Does not compile at `rectangle.area()`: it is a pointer, not an object."
  "// Does not compile at `rectangl <<`: the class is abstract."
  source "    //     auto rectangle = std::make_unique<Rectangle>();\n    //\n    // With it, change `std::cout << rectangle->area();` to `std::cout << rectangle.area();`:\n    // Does not compile at `rectangle.area()`: the class has no such member.\n"
  "    //     auto rectangle = std::make_unique<Rectangle>();\n")
if(NOT claims_compiler STREQUAL "msvc")
  plant(rational_sum.instead.2.fault.another_run_as_cxx11 rational_sum instead.2 "form 2 as C[+][+]11 does not do what"
    source "//     std::ostream &operator<<(std::ostream &out, const Rational &value) {\n"
    "//     std::ostream &operator<<(std::ostream &out, const Rational &value) {\n//         out << value.numerator << \"/\" << value.denominator << (__cplusplus >= 201703L ? \" \" : \"\");\n"
    forms "rational_sum 2 change `std::ostream"
    "rational_sum 2 change `out << value.numerator << \"/\" << value.denominator << \" \";` to `out << value.numerator << \"/\" << value.denominator << (__cplusplus >= 201703L ? \" \" : \"\");`\nrational_sum 2 change `std::ostream")
endif()
if(NOT claims_compiler STREQUAL "msvc")
  plant(shape_areas.instead.1.fault.a_need_not_said shape_areas instead.1 "does not build warning-free as C[+][+]11, and its comment does not say"
    source "// Instead (C++14, for `std::make_unique`):" "// Instead:")
endif()
if(claims_library_checks)
  plant(bounded_stack.instead.all.fault.reserved_not_resized bounded_stack instead.all "does not do what its transcript shows"
    source "//     items.resize(static_cast<std::size_t>(capacity));" "//     items.reserve(static_cast<std::size_t>(capacity));"
    forms "`items.resize(static_cast<std::size_t>(capacity));`" "`items.reserve(static_cast<std::size_t>(capacity));`")
endif()
if(claims_asan)
  plant(heap_rectangle.instead.all.fault.a_leak heap_rectangle instead.all "does not do what its transcript shows"
    source "//     auto rectangle = std::make_unique<Rectangle>();"
    "//     auto rectangle = std::make_unique<Rectangle>().release();"
    forms "`auto rectangle = std::make_unique<Rectangle>();`" "`auto rectangle = std::make_unique<Rectangle>().release();`")
endif()
