# Writes a sum with the number command of Type III
# a bracket in a comment line [ is not carried out
'7.' .'+.' .'5.' .'=.' .[-]
+++++++$>+++++=:
'
.
