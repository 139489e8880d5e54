#!/usr/bin/env bash
# As with_job_file.sh, but the job's source "Long Legs.zva" is not there. For tools/user_script:
#   tools/user_script -b tests/user/with_job_source_missing.sh tests/user/job_source_missing.txt
ZV_JOB_WITHOUT_SOURCE=1 exec "$(dirname "$0")/with_job_file.sh" "$@"
