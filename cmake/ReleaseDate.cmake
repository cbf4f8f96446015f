# The release date (TORVANEL_RELEASE_DATE, YYYY-MM-DD) in the forms the
# documents need:
#   TORVANEL_CHANGELOG_DATE  "Thu, 17 Dec 2026 12:00:00 +0000", a Debian
#                            changelog's date (noon UTC)
#   TORVANEL_RELEASE_EPOCH   the same moment in seconds since 1970
if(NOT TORVANEL_RELEASE_DATE MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
  message(FATAL_ERROR "TORVANEL_RELEASE_DATE must be YYYY-MM-DD, not '${TORVANEL_RELEASE_DATE}'")
endif()
math(EXPR torvanel_year "${CMAKE_MATCH_1}")
math(EXPR torvanel_month "${CMAKE_MATCH_2}")
math(EXPR torvanel_day "${CMAKE_MATCH_3}")

# Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
set(torvanel_y ${torvanel_year})
if(torvanel_month LESS_EQUAL 2)
  math(EXPR torvanel_y "${torvanel_y} - 1")
  math(EXPR torvanel_shifted_month "${torvanel_month} + 9")
else()
  math(EXPR torvanel_shifted_month "${torvanel_month} - 3")
endif()
math(EXPR torvanel_era "${torvanel_y} / 400")
math(EXPR torvanel_year_of_era "${torvanel_y} - ${torvanel_era} * 400")
math(EXPR torvanel_day_of_year "(153 * ${torvanel_shifted_month} + 2) / 5 + ${torvanel_day} - 1")
math(EXPR torvanel_day_of_era
     "${torvanel_year_of_era} * 365 + ${torvanel_year_of_era} / 4 - ${torvanel_year_of_era} / 100 + ${torvanel_day_of_year}")
math(EXPR torvanel_days "${torvanel_era} * 146097 + ${torvanel_day_of_era} - 719468")
math(EXPR TORVANEL_RELEASE_EPOCH "${torvanel_days} * 86400 + 12 * 3600")

# 1970-01-01 was a Thursday.
math(EXPR torvanel_weekday "(${torvanel_days} % 7 + 7 + 4) % 7")
set(torvanel_weekdays "Sun;Mon;Tue;Wed;Thu;Fri;Sat")
list(GET torvanel_weekdays ${torvanel_weekday} torvanel_weekday_name)
math(EXPR torvanel_month_index "${torvanel_month} - 1")
set(torvanel_months "Jan;Feb;Mar;Apr;May;Jun;Jul;Aug;Sep;Oct;Nov;Dec")
list(GET torvanel_months ${torvanel_month_index} torvanel_month_name)
set(TORVANEL_CHANGELOG_DATE
    "${torvanel_weekday_name}, ${CMAKE_MATCH_3} ${torvanel_month_name} ${torvanel_year} 12:00:00 +0000")
