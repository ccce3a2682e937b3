# The application's identity and version, in one place: the program (src/app/AppVersion.h.in),
# the desktop file, the AppStream metainfo and the Debian package all read these.
set(LOREBOOK_APP_ID "com.tesselwaresolutions.lorebook")
set(LOREBOOK_PRODUCT_NAME "Tesselware Documentation Viewer")
# The short version text users see, made from the project's version so that `--version`, About,
# the update window, the package and the release notes all say the same; the package and the
# release notes follow it.
set(LOREBOOK_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}")
# The non-release number the version check compares; the package revision too.
set(LOREBOOK_BUILD_NUMBER 15)
# 0 development, 1 alpha, 2 beta, 3 final; the version check reads the beta feed only for 2.
set(LOREBOOK_RELEASE_STAGE 3)
set(LOREBOOK_BUILD_SECONDS 1741492382)

set(_weekdayNames Sun Mon Tue Wed Thu Fri Sat)
set(_monthNames Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)

# The build's calendar date (UTC), from the seconds above, for the release notes of the
# metainfo. Days to a civil date after Howard Hinnant's days_from_civil inverse.
math(EXPR _days "${LOREBOOK_BUILD_SECONDS} / 86400 + 719468")
math(EXPR _era "${_days} / 146097")
math(EXPR _dayOfEra "${_days} - ${_era} * 146097")
math(EXPR _yearOfEra "(${_dayOfEra} - ${_dayOfEra} / 1460 + ${_dayOfEra} / 36524 - ${_dayOfEra} / 146096) / 365")
math(EXPR _dayOfYear "${_dayOfEra} - (365 * ${_yearOfEra} + ${_yearOfEra} / 4 - ${_yearOfEra} / 100)")
math(EXPR _monthIndex "(5 * ${_dayOfYear} + 2) / 153")
math(EXPR _day "${_dayOfYear} - (153 * ${_monthIndex} + 2) / 5 + 1")
if(_monthIndex LESS 10)
    math(EXPR _month "${_monthIndex} + 3")
else()
    math(EXPR _month "${_monthIndex} - 9")
endif()
math(EXPR _year "${_yearOfEra} + ${_era} * 400")
if(_month LESS_EQUAL 2)
    math(EXPR _year "${_year} + 1")
endif()
string(LENGTH "${_month}" _length)
if(_length EQUAL 1)
    set(_month "0${_month}")
endif()
string(LENGTH "${_day}" _length)
if(_length EQUAL 1)
    set(_day "0${_day}")
endif()
set(LOREBOOK_BUILD_DATE "${_year}-${_month}-${_day}")

# The same moment as Debian's changelog writes it (RFC 2822), e.g. "Sun, 09 Mar 2025 03:53:02 +0000".
math(EXPR _weekday "(${LOREBOOK_BUILD_SECONDS} / 86400 + 4) % 7")
list(GET _weekdayNames ${_weekday} _weekdayName)
math(EXPR _monthNumber "${_month}")
math(EXPR _monthNumber "${_monthNumber} - 1")
list(GET _monthNames ${_monthNumber} _monthName)
math(EXPR _secondOfDay "${LOREBOOK_BUILD_SECONDS} % 86400")
math(EXPR _hour "${_secondOfDay} / 3600")
math(EXPR _minute "${_secondOfDay} % 3600 / 60")
math(EXPR _second "${_secondOfDay} % 60")
foreach(_part _hour _minute _second)
    if(${${_part}} LESS 10)
        set(${_part} "0${${_part}}")
    endif()
endforeach()
set(LOREBOOK_BUILD_RFC2822
    "${_weekdayName}, ${_day} ${_monthName} ${_year} ${_hour}:${_minute}:${_second} +0000")

# The Debian package's version: the version text with the build as its revision.
set(LOREBOOK_PACKAGE_VERSION "${LOREBOOK_VERSION_TEXT}-${LOREBOOK_BUILD_NUMBER}")
