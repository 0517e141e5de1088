# Counts from 1 to 10 with the number command of extended mode
# cells: numbers left; number; blank; line end

>> ++++++++++ ++++++++++ ++++++++++ ++
> ++++++++++
<<< ++++++++++
[
  > + % <       # the next number
  -
  / >>> . @ :   # after the last one: line end and stop
  >> . <<       # otherwise a blank
]
